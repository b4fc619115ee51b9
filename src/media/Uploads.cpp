#include "media/Uploads.h"

#include "media/Transfers.h"
#include "platform/base/IxoBaseUtils.h"
#include "platform/webproxy/FileTransferManager.h"
#include "platform/webproxy/FileUploadManager.h"
#include "support/LifetimeGuard.h"
#include "support/Logging.h"
#include "transfer/SignedQueries.h"
#include "transfer/UploadPrefix.h"

#include <QFileInfo>

namespace IxoChatEngine {

namespace {

/// A resent message is on its way again. Under the lock of the transfer state.
void markUploading(ChatMsg &msg)
{
    msg.setSentStatus(SentStatus::Sending);
    mergeTransferState(msg, FileTransferStatus::UploadInProgress);
}

} // namespace

Uploads::Uploads(Transfers &transfers, const LifetimeGuard &guard) : m_transfers(transfers), m_guard(guard) {}

int Uploads::upload(const ChatMsgPtr &msg, const QString &path, bool resend)
{
    const auto whenUploaded = m_guard.posted(
        [this, msg, resend](const QString &taskId, UploadState state, const QString &objectPath,
                            qint64 size) { onUploaded(msg, taskId, state, objectPath, size, resend); });

    // The answer is not looked at: an upload that can't start ends as failed through its report, as late as
    // any other.
    m_transfers.uploads().start(msg, [&](QString &taskId) {
        FileUploadManager::instance()->requestUploadChatFile(path, whenUploaded, taskId, chatUploadPrefix());
        if (resend)
            markUploading(*msg);
        return int(FileTransferManager::Ok);
    });
    m_transfers.handOver(*msg);
    if (resend)
        m_transfers.announceStart(msg, FileTransferStatus::UploadInProgress);
    return Started;
}

void Uploads::onUploaded(const ChatMsgPtr &msg, const QString &uploadTaskId, UploadState state,
                         const QString &objectPath, qint64 fileSize, bool resend)
{
    FileTransferManager *manager = FileTransferManager::instance();
    // The upload's task leaves once the next one holds the message, and before a failure is told.
    const auto leaveUpload = [&] { m_transfers.uploads().take(uploadTaskId); };

    QString reportedTaskId;
    if (!objectPath.isEmpty()) {
        const QString name =
            msg->decodeFromContent(ContentKey::FileName, QFileInfo(objectPath).fileName()).toString();
        const QUrlQuery query = makeImFileUploadQuery(name, fileSize, objectPath);
        const int result = m_transfers.files().start(msg, [&](QString &taskId) {
            const int started =
                manager->uploadFilePath(QUrl(makeImFileUploadUrl()), query, taskId, FileTransferTrackPod());
            reportedTaskId = taskId;
            return started;
        });
        if (result != FileTransferManager::Ok) {
            qCInfo(lcMedia) << "upload failed: " << result;
            m_transfers.fail(msg, FileTransferStatus::UploadFailed, leaveUpload);
            return;
        }
        leaveUpload();
        qCInfo(lcMedia) << "FileUpload, taskId:" << reportedTaskId;
        if (state != UploadState::Failed)
            return;
    } else {
        // A cancelled upload ends quietly; every other end without an object failed.
        if (state != UploadState::Aborted) {
            reportedTaskId = IxoBaseUtils::createUuid();
            m_transfers.files().start(msg, [&](QString &taskId) {
                taskId = reportedTaskId;
                return int(FileTransferManager::Ok);
            });
            qCInfo(lcMedia) << "FileUpload, taskId:" << reportedTaskId;
        }
        leaveUpload();
        // A resend tells the client once more that it is under way, whatever the end.
        if (resend) {
            m_transfers.changeState([&] { markUploading(*msg); });
            m_transfers.announceStart(msg, FileTransferStatus::UploadInProgress);
        }
        if (state == UploadState::Aborted)
            return;
    }

    // The failure takes the road of every other end report.
    Q_EMIT manager->updateStatus(reportedTaskId, FileTransferStatus::UploadFailed, {}, 0,
                                 Transfers::ownErrorNo);
}

} // namespace IxoChatEngine
