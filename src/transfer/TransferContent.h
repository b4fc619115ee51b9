#pragma once

#include "platform/webproxy/FileTransferStatus.h"

#include <QString>

namespace IxoChatEngine {

enum class FileSource : quint32 {
    LocalDisk = 0,
    CloudDisk = 1
};

/// The content of an image message: where receivers find the picture on the cloud disk.
QString makeImageContent(quint64 shareId, quint64 shareUid, const QString &fileId);

/// The content of a file, homework, exam or test message. \a videoLength is in seconds.
QString makeFileContent(quint64 shareId, quint64 shareUid, const QString &fileName, quint64 fileSize = 0,
                        quint32 videoLength = 0, FileSource sourceType = FileSource::LocalDisk,
                        bool isMicrolecture = false);

/// Keys of an in-class message's options, which the other members show.
namespace InClassOptionKey {
inline const QLatin1String StrTalker("strTalker");
inline const QLatin1String Content("content");
inline const QLatin1String CourseName("courseName");
} // namespace InClassOptionKey

/// The options of an in-class image message.
QString makeImageOptions(const QString &senderName, const QString &content, const QString &courseName);

/// The first extra of a message whose file travels.
QString makeTransferExtra(FileTransferStatus transferState, const QString &localPath);
/// The same for an in-class image, in the in-class message's own form; its file name is what follows the
/// path's last native separator.
QString makeInClassTransferExtra(FileTransferStatus transferState, const QString &localPath);

/// The name, without a suffix, under which an image of that time is offered for saving.
QString makeImageName(qint64 secsSinceEpoch);
/// The same with the suffix of the name that the download reported.
QString makeImageName(qint64 secsSinceEpoch, const QString &reportedName);

} // namespace IxoChatEngine
