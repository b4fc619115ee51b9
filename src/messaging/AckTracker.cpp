#include "messaging/AckTracker.h"

#include "IxoChatEngine/ChatEngine.h"
#include "messaging/AssistantRobot.h"
#include "messaging/FileMessageReport.h"
#include "messaging/MessagePublisher.h"
#include "messaging/SequenceForwardTool.h"
#include "messaging/ServerMessages.h"
#include "messaging/Tracking.h"
#include "platform/base/IxoTime.h"
#include "platform/core/CoreEngine.h"
#include "store/DataStore.h"
#include "support/Intervals.h"
#include "support/Logging.h"

#include <algorithm>

namespace IxoChatEngine {

AckTracker::AckTracker(ChatEngine &engine, DataStore &store, MessagePublisher &publisher,
                       MessageOperations &operations, SequenceForwardTool &forwarder)
    : m_engine(engine),
      m_store(store),
      m_publisher(publisher),
      m_operations(operations),
      m_forwarder(forwarder)
{
}

void AckTracker::pushToWait(const ChatMsgPtr &msg, quint32 requestSequence)
{
    // After a slow upload the message's own time lies far back.
    const std::chrono::milliseconds stamped = std::chrono::seconds(msg->time());
    m_sendWaitList.push(msg, std::max<qint64>(stamped.count(), IxoTime::getDateTime().toMSecsSinceEpoch()),
                        requestSequence);
}

bool AckTracker::isWaiting(quint64 localId) const
{
    return m_sendWaitList.contains(localId);
}

bool AckTracker::awaitsOperation(quint64 localId) const
{
    return m_operations.isWaiting(localId);
}

void AckTracker::onChatRecvAck(const GroupChatRecvAckResponse &ack)
{
    if (ack.GetChatRspCode() == ResponseCode::Success)
        popFromWait(ack);
    else
        processRecvAckError(ack);
}

void AckTracker::failOverdueSends()
{
    const qint64 limit = IxoTime::getDateTime().toMSecsSinceEpoch() - intervals().sendTimeout.count();
    for (SendWaitList::Taken &send : m_sendWaitList.takeWaitingSince(limit)) {
        const ChatMsgPtr msg = send.msg();
        reportEnd(msg, SendTimedOut);
        markFailed(msg);
        send.release();
        Q_EMIT m_engine.msgSendTimeout(msg, msg->localID());
    }
}

/// A server need not echo the request's sequence: it may leave it 0, or fill in one of its own, which may be
/// that of another request of the engine's, also of one about the same message that ended. Only a repeat of
/// one answer carries the same of its own.
AnswerKey AckTracker::hear(const GroupChatRecvAckResponse &ack)
{
    const quint32 sequence = ack.GetSequence();
    const ClusterID id = clusterOf(ack);
    const quint64 localId = ack.GetChatSequence();
    if (m_sendWaitList.awaits(sequence, localId, id) || m_operations.awaits(ack)) {
        learnServerEchoes();
        return AnswerKey::Request;
    }
    const bool isNamed = m_sendWaitList.names(sequence, localId, id) || m_operations.names(ack);
    if (isNamed && serverEchoesSequences())
        return AnswerKey::Request;
    if (sequence == 0)
        return AnswerKey::Message;
    const AnswerKey key = isNamed ? AnswerKey::Message : AnswerKey::Stranger;
    // Every refusal of a request looks alike: one that comes while another request of its message waits is
    // rather that one's than a repeat.
    const bool mayRepeat = ack.GetChatRspCode() == ResponseCode::Success
                           || !(isWaiting(localId) || m_operations.isWaiting(localId));
    const Heard heard{localId, id, ack.GetMsgID(), ack.GetTimestamp(), ack.GetChatRspCode()};
    const bool isRepeat = m_heard.with([&](EndedRequests<Heard> &earlier) {
        const Heard *const same = earlier.find(sequence);
        if (mayRepeat && same && *same == heard)
            return true;
        earlier.remember(sequence, heard);
        return false;
    });
    if (!isRepeat)
        return key;
    qCInfo(lcMessaging) << "repeated answer changes nothing, localID:" << heard.localId;
    return AnswerKey::Repeat;
}

void AckTracker::popFromWait(const GroupChatRecvAckResponse &ack)
{
    const QString replacedMsg = QString::fromStdString(ack.GetChatMessage());
    qCInfo(lcMessaging) << "ChatEngine Recv ACK, popFromWait, groupId:" << ack.GetClusterID()
                        << ",localID:" << ack.GetChatSequence() << ", msgID:" << ack.GetMsgID()
                        << ",timestamp:" << ack.GetTimestamp() << ",replacedMsg" << replacedMsg;

    const AnswerKey key = hear(ack);
    if (key == AnswerKey::Repeat || m_operations.complete(ack, key))
        return;
    SendWaitList::Taken send = takeSend(ack, key);
    const ChatMsgPtr msg = send.msg();
    if (!msg)
        return;

    const bool isReplaced = !replacedMsg.isEmpty();
    if (isReplaced)
        msg->fromSvrJsonString(replacedMsg);
    const SessionPtr session = m_store.updateAckedChatMsg(msg, ack.GetMsgID());
    send.release();
    m_publisher.announceUpdate(session);

    qCInfo(lcMessaging) << "msg Send success, msgId:" << ack.GetMsgID() << ",localID:" << msg->localID()
                        << ",content:" << msg->content();
    Q_EMIT m_engine.msgSendSuccess(msg, msg->localID(), isReplaced);
    reportEnd(msg, ResponseCode::Success);
    followUp(msg);
}

void AckTracker::processRecvAckError(const GroupChatRecvAckResponse &ack)
{
    const quint32 code = ack.GetChatRspCode();
    qCWarning(lcMessaging).noquote() << "error code:" << responseCodeText(code);

    const AnswerKey key = hear(ack);
    if (key == AnswerKey::Repeat || m_operations.abandon(ack, key))
        return;
    // Any other refusal of a send ends as a time-out.
    if (code != ResponseCode::ClusterMuted && code != ResponseCode::MemberMuted
        && code != ResponseCode::AccountBanned) {
        if (key == AnswerKey::Request || !isWaiting(ack.GetChatSequence()))
            m_operations.hearLate(ack, key);
        return;
    }
    SendWaitList::Taken send = takeSend(ack, key);
    const ChatMsgPtr msg = send.msg();
    if (!msg)
        return;

    msg->encodeToExtra(ExtraKey::ErrorCode, code);
    m_store.updateChatMsgExtra(msg->clusterID(), msg->localID(), ExtraKey::ErrorCode, code);
    markFailed(msg);
    send.release();
    Q_EMIT m_engine.msgSendFailure(msg, msg->localID());
    reportEnd(msg, code);
}

/// The send that the answer names: the one that waits, or else one whose time-out came before its answer.
/// Never a message whose end is stored already: delivered, or, for a refusal, failed; an answer under its
/// local id is then a second one, or the late one to an operation on it, perhaps of an earlier run.
SendWaitList::Taken AckTracker::takeSend(const GroupChatRecvAckResponse &ack, AnswerKey key)
{
    quint64 localId = ack.GetChatSequence();
    if (key == AnswerKey::Request) {
        if (SendWaitList::Taken send = m_sendWaitList.takeRequest(ack.GetSequence()); send.msg())
            return send;
        const std::optional<SendWaitList::Ended> ended = m_sendWaitList.ended(ack.GetSequence());
        if (!ended) {
            m_operations.hearLate(ack, key);
            return {};
        }
        if (!ended->isTimedOut) {
            qCInfo(lcMessaging) << "second answer to a send changes nothing, localID:" << ended->localId;
            return {};
        }
        // The late answer to a send that timed out ends the message's send, whichever try waits.
        localId = ended->localId;
    }

    SendWaitList::Taken send = m_sendWaitList.take(localId);
    if (key != AnswerKey::Request && !send.msg() && m_operations.hearLate(ack, key))
        return {};
    if (send.msg()) {
        if (key == AnswerKey::Stranger)
            learnServerNumbersItself();
        return send;
    }
    ChatMsgPtr stored;
    m_store.getBizChatMsgByLocalID(clusterOf(ack), localId, stored);
    if (!stored)
        return {};
    // A server id is given once, on delivery.
    const bool isDelivered = stored->msgID() != 0;
    const bool isRefusal = ack.GetChatRspCode() != ResponseCode::Success;
    if (isDelivered || (isRefusal && stored->sentStatus() == SentStatus::Failed)) {
        qCInfo(lcMessaging) << "answer for a message whose send has ended changes nothing, localID:"
                            << localId;
        return {};
    }
    return SendWaitList::Taken::late(std::move(stored));
}

void AckTracker::followUp(const ChatMsgPtr &msg)
{
    const ClusterID id = msg->clusterID();
    if (!m_publisher.isOpen(id) && msg->talkerUID() == CoreEngine::instance()->getCurrentUid())
        m_engine.updateSvrIndex(id, msg->msgID());

    const ChatMsgType type = msg->type();
    if (type == ChatMsgType::File || type == ChatMsgType::Image) {
        reportFileMessage(&m_engine, *msg);
    } else if (type == ChatMsgType::Notice && msg->decodeFromExtra(ExtraKey::IsTop, false).toBool()) {
        m_operations.pinDeliveredNotice(msg);
    } else if (type == ChatMsgType::Text && id.type() == ClusterType::Assistant) {
        processRebotMessage(&m_engine, msg->msgID(), msg->content(),
                            msg->decodeFromExtra(ExtraKey::AssistantQuestionId, QString()).toString());
    }
}

void AckTracker::markFailed(const ChatMsgPtr &msg)
{
    msg->setSentStatus(SentStatus::Failed);
    m_store.updateChatMsgSentStatus(msg);
}

void AckTracker::reportEnd(const ChatMsgPtr &msg, quint32 result)
{
    trackSendMessage(m_store, msg, result, m_forwarder.takePendingAck(msg->clusterID(), msg->localID()));
}

} // namespace IxoChatEngine
