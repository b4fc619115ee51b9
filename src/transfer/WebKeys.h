#pragma once

#include <QString>

namespace IxoChatEngine {

/// Keys that every web service reads in a request to know who asks, and when.
namespace WebKey {
inline const QLatin1String Uid("UID");
inline const QLatin1String TimeStamp("timeStamp");
} // namespace WebKey

/// Keys of the JSON that a finished transfer hands back.
namespace TransferKey {
/// Where a download was saved.
inline const QLatin1String FilePath("filePath");
/// The cloud disk's id for an uploaded file, to share it by.
inline const QLatin1String ImFileId("imFileId");
/// The shared file's description, itself JSON text.
inline const QLatin1String File("file");
/// The items of a batch share's reply.
inline const QLatin1String Data("data");
/// The id that a save into the cloud gave the file there.
inline const QLatin1String FileId("fileId");
} // namespace TransferKey

} // namespace IxoChatEngine
