#pragma once

#include "platform/common/ChatMsgType.h"
#include "support/Namespaces.h"

#include <QUrlQuery>

// The address and the signed query of each file operation of the web service. Every call reads the base
// address, the user and the clock anew.

namespace IxoChatEngine {

QString makeFileShareUrl(bool isFromClassFile = false);
QUrlQuery makeFileShareQuery(quint64 fileId, bool isFromClassFile = false, quint64 courseId = 0);

/// Registers the uploaded object at \a filePath as a file of the cloud disk.
QString makeImFileUploadUrl();
QUrlQuery makeImFileUploadQuery(const QString &fileName, qint64 fileSize, const QString &filePath);

/// Shares a file that was registered that way.
QString makeImFileShareUrl();
QUrlQuery makeImFileShareQuery(quint64 fileId);

QString makeFileDownloadUrl();
QUrlQuery makeFileDownloadQuery(quint64 shareId, quint64 shareUid);

QString makeFileSaveUrl();
QUrlQuery makeFileSaveQuery(quint64 shareId, qint64 folderId, quint64 shareUid, ChatMsgType msgType);
/// The "messageType" by which the cloud space tells homework, exams and plain files apart.
int cloudMessageType(ChatMsgType msgType);

QString makeHomeworkShareUrl();
QUrlQuery makeHomeworkShareQuery(quint64 fileId);
QString makeHomeworkSaveUrl();
QUrlQuery makeHomeworkSaveQuery(quint64 shareId, quint64 shareUid, qint64 folderId);

QString makeExamShareUrl();
QUrlQuery makeExamShareQuery(quint64 fileId, int type);
QString makeExamSaveUrl();
QUrlQuery makeExamSaveQuery(quint64 shareId, quint64 shareUid, int folderType);

} // namespace IxoChatEngine
