#include "media/Transfers.h"

#include "IxoChatEngine/ChatEngine.h"
#include "platform/core/CoreEngine.h"
#include "platform/webproxy/FileTransferManager.h"
#include "platform/webproxy/FileUploadManager.h"
#include "platform/webproxy/IxoNetworkUtil.h"
#include "store/DataStore.h"
#include "support/Logging.h"
#include "transfer/SignedQueries.h"
#include "transfer/WebKeys.h"

namespace IxoChatEngine {

namespace {

bool isSameMessage(const ChatMsgPtr &task, const ChatMsg &msg)
{
    return task && task->localID() == msg.localID();
}

} // namespace

void mergeTransferState(ChatMsg &msg, FileTransferStatus status)
{
    msg.encodeToExtra(ExtraKey::TransferState,
                      FileTransferStatusOp::mergeTransferStatus(transferStateOf(msg), status));
}

int transferStateOf(const ChatMsg &msg)
{
    return msg.decodeFromExtra(ExtraKey::TransferState, 0).toInt();
}

MessageChange failureOf(FileTransferStatus failedStep)
{
    return [failedStep](ChatMsg &msg) {
        if (failedStep != FileTransferStatus::None)
            mergeTransferState(msg, failedStep);
        msg.setSentStatus(SentStatus::Failed);
    };
}

Transfers::Transfers(ChatEngine &engine, DataStore &store, EndResend endResend)
    : m_engine(engine),
      m_store(store),
      m_endResend(std::move(endResend)),
      m_thumbnails(&engine, [this](const ChatMsgPtr &msg) { fail(msg, FileTransferStatus::None); })
{
}

int Transfers::share(const ChatMsgPtr &msg, const QString &url, const QUrlQuery &query, const char *refusal,
                     FileTransferStatus inProgress)
{
    const int result = m_files.start(msg, [&](QString &taskId) {
        const int started = FileTransferManager::instance()->share(QUrl(url), query, taskId);
        if (started == FileTransferManager::Ok && inProgress != FileTransferStatus::None) {
            msg->setSentStatus(SentStatus::Sending);
            mergeTransferState(*msg, inProgress);
        }
        return started;
    });
    if (result != FileTransferManager::Ok)
        qCWarning(lcMedia) << refusal << result;
    else
        handOver(*msg);
    return result;
}

int Transfers::shareCloudFile(const ChatMsgPtr &msg, quint64 fileId, quint64 schoolId, quint64 orgDiskId)
{
    if (orgDiskId == 0)
        return share(msg, makeFileShareUrl(), makeFileShareQuery(fileId), "share failed: ");

    const QString url =
        IxoNetworkUtil::buildApiUrl(QStringLiteral("cloudspace/api/organization/share"), QString());
    const QVariantMap params{{QStringLiteral("sid"), schoolId},
                             {QStringLiteral("organizationDiskId"), orgDiskId},
                             {QStringLiteral("orgFileIds"), QString::number(fileId)},
                             {WebKey::Uid, CoreEngine::instance()->getCurrentUid()}};
    const int result = m_files.start(msg, [&](QString &taskId) {
        FileTransferManager::instance()->batchShare(url, params, taskId);
        return int(FileTransferManager::Ok);
    });
    if (result == FileTransferManager::Ok)
        handOver(*msg);
    return result;
}

void Transfers::handOver(const ChatMsg &msg)
{
    if (m_endResend)
        m_endResend(msg.localID());
}

void Transfers::announceStart(const ChatMsgPtr &msg, FileTransferStatus inProgress)
{
    bool isStored = false;
    // Under the maps' lock, where the end records itself first: an end that has come stores its own state.
    changeState([&] {
        isStored = !FileTransferStatusOp::hasStatus(transferStateOf(*msg), inProgress)
                   || m_store.changeStoredChatMsg(
                       *msg, [inProgress](ChatMsg &stored) { mergeTransferState(stored, inProgress); });
    });
    if (isStored)
        Q_EMIT m_engine.updateTransferStatus(msg, ownErrorNo);
}

void Transfers::fail(const ChatMsgPtr &msg, FileTransferStatus failedStep,
                     const std::function<void()> &leaveStep)
{
    changeState([&] { markFailed(*msg, failedStep); });
    if (leaveStep)
        leaveStep();
    persist(msg, failureOf(failedStep));
    if (m_endResend)
        m_endResend(msg->localID());
    Q_EMIT m_engine.updateTransferStatus(msg, ownErrorNo);
}

void Transfers::markFailed(ChatMsg &msg, FileTransferStatus failedStep)
{
    // Entered before the status that isSending() reads changes.
    m_storingFailure.with([&](ThreadEntries &storing) {
        if (findEntry(storing, msg.localID(), std::this_thread::get_id()) == storing.end())
            storing.emplace(msg.localID(), std::this_thread::get_id());
    });
    failureOf(failedStep)(msg);
}

bool Transfers::persist(const ChatMsgPtr &msg, const MessageChange &change)
{
    // In one step, so that a process that dies leaves the message as it was before or after. A failure is the
    // database's to tell. Only what the road changed, so that a copy older than the stored message (read
    // while it was on its way, say) takes nothing back.
    const bool isStored = m_store.changeStoredChatMsg(*msg, change) != nullptr;
    // A failure leaves its step once stored, before it is told.
    m_storingFailure.with([&](ThreadEntries &storing) {
        if (const auto here = findEntry(storing, msg->localID(), std::this_thread::get_id());
            here != storing.end())
            storing.erase(here);
    });
    return isStored;
}

bool Transfers::isSending(quint64 localId) const
{
    // A task's message that has failed is on its way out of the map.
    const auto sending = [&](const ChatMsgPtr &task) {
        return task && task->localID() == localId && task->sentStatus() == SentStatus::Sending;
    };
    // In the order in which a message passes them, so that one that moves on is not missed.
    return m_uploads.findTaskId(sending) || m_files.findTaskId(sending) || m_thumbnails.isWaiting(localId)
           || m_storingFailure.with([&](const ThreadEntries &storing) { return storing.contains(localId); });
}

bool Transfers::hasFileTransferTask(const ChatMsg &msg) const
{
    const auto ofMessage = [&](const ChatMsgPtr &task) { return isSameMessage(task, msg); };
    return m_files.findTaskId(ofMessage) || m_uploads.findTaskId(ofMessage);
}

int Transfers::closeSendFileTask(const ChatMsg &msg)
{
    const auto ofMessage = [&](const ChatMsgPtr &task) { return isSameMessage(task, msg); };
    int result = NoTask;
    if (const auto taskId = m_files.findTaskId(ofMessage))
        result = FileTransferManager::instance()->closeTransfer(*taskId);
    if (const auto taskId = m_uploads.findTaskId(ofMessage))
        result = FileUploadManager::instance()->abortUpload(*taskId, false) ? 1 : 0;
    return result;
}

} // namespace IxoChatEngine
