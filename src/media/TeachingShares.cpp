/*
 * Shares a teaching file into a chat by starting a share task, for a new message or again for a
 * stored one. Both paths wrap the start in a callback and give it to the send road, with
 * ShareFailed as the step at which the message fails when no caller would hear of it. The message
 * type picks the service: exams have their own, other types use the general file share.
 */
#include "media/TeachingShares.h"

#include "media/MediaRoad.h"
#include "messaging/MessagePublisher.h"
#include "transfer/SignedQueries.h"
#include "transfer/TransferContent.h"

namespace IxoChatEngine {

namespace {

/// Exams have a share service of their own.
constexpr int examShareType = 1;

/// Shares \a fileId as the content of a message of \a type.
int startShare(Transfers &transfers, ChatMsgType type, const ChatMsgPtr &msg, quint64 fileId,
               const char *refusal, FileTransferStatus inProgress)
{
    if (type == ChatMsgType::Exam)
        return transfers.share(msg, makeExamShareUrl(), makeExamShareQuery(fileId, examShareType), refusal,
                               inProgress);
    return transfers.share(msg, makeFileShareUrl(), makeFileShareQuery(fileId), refusal, inProgress);
}

} // namespace

TeachingShares::TeachingShares(MessagePublisher &publisher, SendRoad &road, Transfers &transfers)
    : m_publisher(publisher),
      m_road(road),
      m_transfers(transfers)
{
}

int TeachingShares::share(ChatMsgType type, const ClusterID &id, quint64 fileId, const QString &fileName)
{
    const ClusterCheck check = checkCluster(id);
    if (check.isUnknown())
        return SendRoad::Refused;

    const ChatMsgPtr msg = makeOwnMessage(id, type, check);
    msg->setContent(makeFileContent(fileId, msg->talkerUID(), fileName));
    // The new message carries the in-progress state from the outset, which is why its start below
    // passes None as the state.
    msg->setExtra(makeTransferExtra(FileTransferStatus::ShareInProgress, {}));
    ClaimSet::Claim claim = m_road.claimToSend(*msg);
    m_publisher.publish(msg);

    // Captures by value, since on the create-first road the start may run after this method has
    // returned.
    const auto start = [this, type, msg, fileId] {
        return startShare(m_transfers, type, msg, fileId, "share failed: ", FileTransferStatus::None);
    };
    return sendFailingAt(FileTransferStatus::ShareFailed, m_road, m_transfers, std::move(claim), check, msg,
                         start);
}

int TeachingShares::resend(ChatMsgType type, const ChatMsgPtr &msg)
{
    const ClusterCheck check = checkCluster(msg->clusterID());
    // A content without a share id yields 0, which is passed on as it is.
    const quint64 shareId = msg->decodeFromContent(ContentKey::ShareId, 0).toULongLong();
    const auto start = [this, type, msg, shareId] {
        const int result = startShare(m_transfers, type, msg, shareId,
                                      "upload failed: ", FileTransferStatus::ShareInProgress);
        // Announced after acceptance, so a refused resend doesn't show a share in progress.
        if (result == SendRoad::Accepted)
            m_transfers.announceStart(msg, FileTransferStatus::ShareInProgress);
        return result;
    };
    return resendFailingAt(FileTransferStatus::ShareFailed, m_road, m_transfers, check, msg, start);
}

} // namespace IxoChatEngine
