#include "inclass/InClassTransfers.h"

#include "IxoChatEngine/ChatInClassEngine.h"
#include "platform/base/IxoBaseUtils.h"
#include "platform/base/IxoTime.h"
#include "platform/common/MessageKeys.h"
#include "platform/core/CoreEngine.h"
#include "platform/webproxy/FileTransferManager.h"
#include "support/LifetimeGuard.h"
#include "support/Logging.h"
#include "transfer/ChatImageFiles.h"
#include "transfer/SignedQueries.h"
#include "transfer/TransferContent.h"
#include "transfer/UploadPrefix.h"
#include "transfer/WebKeys.h"

#include <QFileInfo>

namespace IxoChatEngine {

namespace {

/// The error number of a report that no web service has made.
constexpr int ownReportErrorNo = 1;

void failInClassImage(ChatInClassMessage &msg, FileTransferStatus failedStep)
{
    mergeTransferState(msg, failedStep);
    msg.setSendStatus(ChatInClassMessage::SendStatus::Failed);
}

bool isSameInClassMessage(const ChatInClassMessage &a, const ChatInClassMessage &b)
{
    if (!a.msgId().isEmpty())
        return a.msgId() == b.msgId();
    return &a == &b || (a.id() != 0 && a.id() == b.id());
}

/// What the end of a task changes in its message itself. The steps that follow from it come later.
void recordEnd(ChatInClassMessage &msg, FileTransferStatus status, const QJsonObject &jsonData)
{
    mergeTransferState(msg, status);
    switch (status) {
    case FileTransferStatus::UploadComplete:
        msg.encodeToContent(ContentKey::ShareId,
                            QString::number(jsonData.value(TransferKey::ImFileId).toVariant().toULongLong()));
        break;
    case FileTransferStatus::ShareComplete:
        msg.encodeToContent(ContentKey::ShareUid, QString::number(msg.senderUid()));
        msg.encodeToContent(ContentKey::ShareId,
                            QString::number(jsonData.value(ContentKey::ShareId).toVariant().toULongLong()));
        break;
    case FileTransferStatus::UploadFailed:
    case FileTransferStatus::ShareFailed:
        msg.setSendStatus(ChatInClassMessage::SendStatus::Failed);
        break;
    case FileTransferStatus::DownloadComplete:
        msg.encodeToExtra(ExtraKey::LocalPath, jsonData.value(TransferKey::FilePath).toString());
        break;
    case FileTransferStatus::SaveComplete:
        msg.encodeToExtra(ExtraKey::IsSavedToCloud, true);
        break;
    default:
        break;
    }
}

} // namespace

InClassTransfers::InClassTransfers(ChatInClassEngine &engine, const LifetimeGuard &guard,
                                   InClassOutbox &outbox, ClaimSet &resending)
    : m_engine(engine),
      m_guard(guard),
      m_outbox(outbox),
      m_resending(resending)
{
}

int InClassTransfers::upload(const ImageTransferMsgInfo &image, const QString &path)
{
    const auto onUploaded =
        m_guard.posted([this, image](const QString &, UploadState state, const QString &objectPath,
                                     qint64 size) { onChatFileUploaded(image, state, objectPath, size); });
    // Entered under the lock that the report takes too, so that even the fastest one finds the entry. The
    // answer is not looked at: an upload that can't start ends as failed through its report.
    m_uploading.with([&](std::multiset<quint64> &uploading) {
        QString taskId;
        FileUploadManager::instance()->requestUploadChatFile(path, onUploaded, taskId, inClassUploadPrefix());
        uploading.insert(image.msgPtr->id());
    });
    handOver(image.msgPtr);
    return InClassResult::UploadStarted;
}

int InClassTransfers::resendLocalFile(const ImageTransferMsgInfo &image)
{
    return upload(image, inClassImages.getChatImageFile(imageIdOf(*image.msgPtr)));
}

int InClassTransfers::resendCloudFile(const ImageTransferMsgInfo &image)
{
    QString taskId;
    const int result = startShare(image, taskId);
    if (result != FileTransferManager::Ok) {
        qCWarning(lcInClass) << "upload failed: " << result;
        failImage(image, FileTransferStatus::ShareFailed);
    }
    return result;
}

void InClassTransfers::failImage(const ImageTransferMsgInfo &image, FileTransferStatus failedStep)
{
    // Under the lock of the tasks, where a download's start merges its own flag.
    m_transferTasks.exclusively([&] { failInClassImage(*image.msgPtr, failedStep); });
    tellFailure(image.msgPtr);
}

int InClassTransfers::resendEmoteMsgInClass(const ImageTransferMsgInfo &image)
{
    if (sendImage(image, InClassOutbox::Attempt::Repeat))
        return InClassResult::Done;
    tellFailure(image.msgPtr);
    return InClassResult::Refused;
}

int InClassTransfers::imageDownload(const ChatInClassMessagePtr &msg)
{
    const auto contentValue = [&](const QString &key) { return msg->decodeFromContent(key, 0); };
    const QString path = inClassImages.getChatImageFile(contentValue(ContentKey::FileId).toString());
    if (path.isEmpty())
        return InClassResult::Refused;

    const QUrlQuery query = makeFileDownloadQuery(contentValue(ContentKey::ShareId).toULongLong(),
                                                  contentValue(ContentKey::ShareUid).toULongLong());
    const int result = m_transferTasks.start({.msgPtr = msg}, [&](QString &taskId) {
        const int started = FileTransferManager::instance()->download(
            QUrl(makeFileDownloadUrl()), query, path, taskId, CoreEngine::instance()->getFileServerUrl());
        if (started == FileTransferManager::Ok)
            mergeTransferState(*msg, FileTransferStatus::DownloadInProgress);
        return started;
    });

    if (result == FileTransferManager::Ok)
        Q_EMIT m_engine.updateTransferStatus(msg);
    else
        qCWarning(lcInClass) << "download failed: " << result;
    return result;
}

bool InClassTransfers::hasFileTransferTask(const ChatInClassMessagePtr &msg) const
{
    const auto isOfMessage = [&](const ImageTransferMsgInfo &task) {
        return isSameInClassMessage(*msg, *task.msgPtr);
    };
    return m_transferTasks.findTaskId(isOfMessage).has_value();
}

bool InClassTransfers::isSending(quint64 localId) const
{
    // A resend leaves the send status as it was, so every task of the message counts.
    const auto sending = [&](const ImageTransferMsgInfo &task) {
        return task.msgPtr && task.msgPtr->id() == localId;
    };
    // In the order in which a message passes them, so that one that moves on is not missed.
    return m_uploading.with([&](const std::multiset<quint64> &uploading) {
        return uploading.contains(localId);
    }) || m_transferTasks.findTaskId(sending).has_value();
}

void InClassTransfers::onChatFileUploaded(const ImageTransferMsgInfo &image, UploadState state,
                                          const QString &objectPath, qint64 size)
{
    // Once the next task holds the message.
    const auto leaveUpload = [&] {
        m_uploading.with([&](std::multiset<quint64> &uploading) {
            if (const auto upload = uploading.find(image.msgPtr->id()); upload != uploading.end())
                uploading.erase(upload);
        });
    };
    FileTransferManager *manager = FileTransferManager::instance();
    if (!objectPath.isEmpty()) {
        // Even a failed upload that names its object has it registered; the failure then ends that task.
        const QUrlQuery query = makeImFileUploadQuery(QFileInfo(objectPath).fileName(), size, objectPath);
        QString registrationTaskId;
        const auto registerObject = [&](QString &taskId) {
            const int result =
                manager->uploadFilePath(QUrl(makeImFileUploadUrl()), query, taskId, FileTransferTrackPod());
            registrationTaskId = taskId;
            return result;
        };
        if (m_transferTasks.start(image, registerObject) == FileTransferManager::Ok) {
            leaveUpload();
            if (state == UploadState::Failed) {
                Q_EMIT manager->updateStatus(registrationTaskId, FileTransferStatus::UploadFailed, {}, 0,
                                             ownReportErrorNo);
            }
            return;
        }
    }

    // The failure takes the road of every other end report, as a task of its own. An upload that ends
    // aborted fails too: nothing of this engine cancels one, so it was the network's doing.
    const QString failedTaskId = IxoBaseUtils::createUuid();
    m_transferTasks.start(image, [&](QString &taskId) {
        taskId = failedTaskId;
        return FileTransferManager::Ok;
    });
    leaveUpload();
    Q_EMIT manager->updateStatus(failedTaskId, FileTransferStatus::UploadFailed, {}, 0, ownReportErrorNo);
}

void InClassTransfers::onTransferReady(const QString &taskId, const QString &fileName)
{
    const auto task = m_transferTasks.find(taskId);
    if (!task)
        return;
    const ChatInClassMessagePtr &msg = task->msgPtr;
    const QString name = msg->type() == MessageType::Image ? makeImageName(msg->time(), fileName) : fileName;
    msg->encodeToExtra(ExtraKey::FileName, name);
    Q_EMIT m_engine.updateTransferReady(msg, name);
}

void InClassTransfers::onFileTransferUpdate(const QString &taskId, const QString &speed,
                                            const QString &remainingTime, qlonglong transferSize,
                                            qlonglong totalSize)
{
    if (const auto task = m_transferTasks.find(taskId))
        Q_EMIT m_engine.updateTransferProcess(task->msgPtr, speed, remainingTime, transferSize, totalSize);
}

void InClassTransfers::onFileTransferTaskFinish(const QString &taskId, FileTransferStatus status,
                                                const QJsonObject &jsonData, int errorNo)
{
    // Under the map's lock, where a download's start writes its own state, so that neither loses its flag.
    const auto task = m_transferTasks.change(taskId, [&](const ImageTransferMsgInfo &image) {
        if (image.msgPtr)
            recordEnd(*image.msgPtr, status, jsonData);
    });
    if (!task)
        return;
    qCInfo(lcInClass) << "fileTransferTaskFinish taskId:" << taskId << "transferStatus:" << int(status)
                      << "jsonData:" << jsonData;
    if (!task->msgPtr) {
        qCWarning(lcInClass) << "file transfer finish, not find target message. taskId:" << taskId;
        m_transferTasks.take(taskId);
        return;
    }

    switch (status) {
    case FileTransferStatus::UploadComplete:
        shareRegisteredFile(taskId, *task);
        break;
    case FileTransferStatus::ShareComplete:
        qCInfo(lcInClass) << "ShareComplete share taskId " << taskId;
        sendEmoteMsgInClass(*task);
        break;
    default:
        break;
    }
    // Only now, so that a message is never without a task between its registration and its share.
    m_transferTasks.take(taskId);
    Q_EMIT m_engine.updateTransferStatus(task->msgPtr, errorNo);
}

void InClassTransfers::shareRegisteredFile(const QString &uploadTaskId, const ImageTransferMsgInfo &image)
{
    QString shareTaskId;
    const int result = startShare(image, shareTaskId);
    qCInfo(lcInClass) << "UploadComplete upload taskId:" << uploadTaskId << "shareId:" << shareTaskId;
    if (result != FileTransferManager::Ok) {
        qCWarning(lcInClass) << "share failed: " << result;
        // The upload's task is still there, and so is its lock.
        m_transferTasks.change(uploadTaskId, [&](const ImageTransferMsgInfo &) {
            failInClassImage(*image.msgPtr, FileTransferStatus::ShareFailed);
        });
    }
}

int InClassTransfers::startShare(const ImageTransferMsgInfo &image, QString &shareTaskId)
{
    const QUrlQuery query =
        makeImFileShareQuery(image.msgPtr->decodeFromContent(ContentKey::ShareId, 0).toULongLong());
    const int started = m_transferTasks.start(image, [&](QString &taskId) {
        const int result = FileTransferManager::instance()->share(QUrl(makeImFileShareUrl()), query, taskId);
        shareTaskId = taskId;
        return result;
    });
    if (started == FileTransferManager::Ok)
        handOver(image.msgPtr);
    return started;
}

int InClassTransfers::sendEmoteMsgInClass(const ImageTransferMsgInfo &image)
{
    // Its time-out counts from now.
    image.msgPtr->setTime(quint32(IxoTime::getSecsSinceEpoch()));
    return sendImage(image, InClassOutbox::Attempt::First) ? InClassResult::Done : InClassResult::Refused;
}

bool InClassTransfers::sendImage(const ImageTransferMsgInfo &image, InClassOutbox::Attempt attempt)
{
    return m_outbox.sendImage(image, inClassImages.getChatImageThumbnail(imageIdOf(*image.msgPtr)), attempt);
}

void InClassTransfers::handOver(const ChatInClassMessagePtr &msg)
{
    m_resending.releaseHeldHere(msg->id());
}

void InClassTransfers::tellFailure(const ChatInClassMessagePtr &msg)
{
    m_resending.releaseHeldHere(msg->id());
    Q_EMIT m_engine.updateTransferStatus(msg);
}

} // namespace IxoChatEngine
