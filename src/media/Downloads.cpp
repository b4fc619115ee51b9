/*
 * Turns the share ids in a message into web proxy tasks that download its file or image, or save
 * it to a cloud disk. The operations build their query or parameters and wrap the proxy call in a
 * lambda. Both kinds of download meet in startDownload(), and downloads and saves alike end in
 * start(), which runs the lambda through the transfers, marks the message as in progress and
 * announces it. The lambdas refer to locals of their callers, so they have to run before start()
 * returns.
 */
#include "media/Downloads.h"

#include "media/FileNames.h"
#include "media/Transfers.h"
#include "messaging/SendRoad.h"
#include "platform/base/IxoBaseUtils.h"
#include "platform/core/CoreEngine.h"
#include "platform/webproxy/FileTransferManager.h"
#include "platform/webproxy/IxoNetworkUtil.h"
#include "support/Logging.h"
#include "transfer/ChatImageFiles.h"
#include "transfer/SignedQueries.h"
#include "transfer/WebKeys.h"

#include <QDir>
#include <QFileInfo>

namespace IxoChatEngine {

namespace {

struct Share
{
    // Both ids come from the message's content; one that is absent or not a number counts as 0.
    explicit Share(const ChatMsg &msg)
        : uid(msg.decodeFromContent(ContentKey::ShareUid, 0).toULongLong()),
          id(msg.decodeFromContent(ContentKey::ShareId, 0).toULongLong())
    {
    }

    quint64 uid;
    quint64 id;
};

void makeFolder(const QString &folder)
{
    // A failure is only logged; the callers go on with the path they have.
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        qCWarning(lcMedia) << "mkpath fail" << folder;
}

} // namespace

Downloads::Downloads(Transfers &transfers) : m_transfers(transfers) {}

// Creates the folder on the way, but does not look whether a file of that name is already in it.
QString Downloads::makeFileDownloadSavePath(const QString &fileName, VelistoFileType fileType)
{
    const QString folder = IxoBaseUtils::getPerAppSaveFileDirectory(fileType);
    makeFolder(folder);
    return pathInFolder(folder, fileName);
}

int Downloads::fileDownload(const ChatMsgPtr &msg, VelistoFileType fileType, const QString &savePath,
                            QString *pTaskId, const Started &onStarted)
{
    const Share share(*msg);
    QString path = savePath;
    if (path.isEmpty()) {
        const QString name = msg->decodeFromContent(ContentKey::FileName, QString()).toString();
        // The name comes from the message, so folders in it are cut off: "docs/a:b.txt" is stored
        // as "a_b.txt", and an empty name with share id 42 as "42".
        path = makeFileDownloadSavePath(safeFileName(name, share.id), fileType);
    } else {
        // A path given by the caller is used unchanged; only its folder is created if need be.
        makeFolder(QFileInfo(path).absoluteDir().absolutePath());
    }
    return startDownload(msg, path, pTaskId, onStarted);
}

int Downloads::imageDownload(const ChatMsgPtr &msg, QString *pTaskId, const Started &onStarted)
{
    const QString path =
        chatImages.getChatImageFile(msg->decodeFromContent(ContentKey::FileId, 0).toString());
    // This returns before a task exists, so onStarted is not called and *pTaskId is not written.
    if (path.isEmpty()) {
        qCWarning(lcMedia) << "download failed: " << SendRoad::Refused;
        return SendRoad::Refused;
    }
    return startDownload(msg, path, pTaskId, onStarted);
}

int Downloads::startDownload(const ChatMsgPtr &msg, const QString &path, QString *pTaskId,
                             const Started &onStarted)
{
    const Share share(*msg);
    const QString fileServer = CoreEngine::instance()->getFileServerUrl();
    const QUrlQuery query = makeFileDownloadQuery(share.id, share.uid);
    return start(
        msg, FileTransferStatus::DownloadInProgress,
        [&](QString &taskId) {
            return FileTransferManager::instance()->download(QUrl(makeFileDownloadUrl()), query, path, taskId,
                                                             fileServer);
        },
        pTaskId, onStarted);
}

int Downloads::fileSaveToCloud(const ChatMsgPtr &msg, qlonglong folderId)
{
    const Share share(*msg);
    const QUrlQuery query = makeFileSaveQuery(share.id, folderId, share.uid, msg->type());
    return start(msg, FileTransferStatus::SaveInProgress,
                 [&](QString &taskId) {
                     return FileTransferManager::instance()->save(QUrl(makeFileSaveUrl()), query, taskId);
                 },
                 nullptr, {});
}

int Downloads::fileSaveToOrgCloud(const ChatMsgPtr &msg, qlonglong folderId, qlonglong sid)
{
    const QString url =
        IxoNetworkUtil::buildApiUrl(QStringLiteral("cloudspace/api/organization/saveSharedFile"), QString());
    const Share share(*msg);
    // Unlike the other saves, which pass a QUrlQuery, this one passes a map, with the current
    // user's id beside the sharer's.
    const QVariantMap params{{WebKey::Uid, CoreEngine::instance()->getCurrentUid()},
                             {QStringLiteral("shareUid"), share.uid},
                             {QStringLiteral("shareId"), share.id},
                             {QStringLiteral("messageType"), cloudMessageType(msg->type())},
                             {QStringLiteral("folderId"), folderId},
                             {QStringLiteral("sid"), sid}};
    return start(
        msg, FileTransferStatus::SaveInProgress,
        [&](QString &taskId) { return FileTransferManager::instance()->saveToOrgCloud(url, params, taskId); },
        nullptr, {});
}

int Downloads::saveOldExam(const ChatMsgPtr &msg, qlonglong folderId)
{
    const Share share(*msg);
    const QUrlQuery query = makeExamSaveQuery(share.id, share.uid, int(folderId));
    return start(msg, FileTransferStatus::SaveInProgress,
                 [&](QString &taskId) {
                     return FileTransferManager::instance()->save(QUrl(makeExamSaveUrl()), query, taskId);
                 },
                 nullptr, {});
}

int Downloads::start(const ChatMsgPtr &msg, FileTransferStatus inProgress,
                     const std::function<int(QString &taskId)> &startTask, QString *pTaskId,
                     const Started &onStarted)
{
    QString startedId;
    // Marking the message and calling onStarted belong inside the callback: after files().start()
    // has returned, they could come later than the end of a quick task.
    const int result = m_transfers.files().start(msg, [&](QString &taskId) {
        const int started = startTask(taskId);
        if (started == FileTransferManager::Ok) {
            mergeTransferState(*msg, inProgress);
            startedId = taskId;
            if (onStarted)
                onStarted(taskId);
        }
        return started;
    });

    // On failure *pTaskId keeps its old value and no start is announced.
    if (result != FileTransferManager::Ok) {
        qCWarning(lcMedia) << "download failed: " << result;
        return result;
    }
    // The id is stored before the announcement, so code that reacts to the announcement can
    // already find it there.
    if (pTaskId)
        *pTaskId = startedId;
    m_transfers.announceStart(msg, inProgress);
    return result;
}

} // namespace IxoChatEngine
