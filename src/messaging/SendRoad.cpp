#include "messaging/SendRoad.h"

#include "IxoChatEngine/ChatEngine.h"
#include "messaging/AckTracker.h"
#include "messaging/MessagePublisher.h"
#include "messaging/SequenceForwardTool.h"
#include "platform/base/IxoTime.h"
#include "platform/contacts/ContactsEngine.h"
#include "platform/core/CoreEngine.h"
#include "store/DataStore.h"
#include "support/ContinueOrGiveUp.h"
#include "support/LifetimeGuard.h"
#include "support/Logging.h"

#include <QScopeGuard>

namespace IxoChatEngine {

namespace {

/// The event "type" of an invalid-cluster tip.
enum class InvalidClusterReason {
    SingleChatEnded = 100,
    NotAMember = 101,
    Dissolved = 102,
};

InvalidClusterReason invalidClusterReason(const ClusterID &id, bool isClusterValid)
{
    if (id.type() == ClusterType::Single)
        return InvalidClusterReason::SingleChatEnded;
    return isClusterValid ? InvalidClusterReason::NotAMember : InvalidClusterReason::Dissolved;
}

/// The chat may have become usable since the check.
bool isValidNow(const ClusterID &id)
{
    const auto cluster = ContactsEngine::instance()->getClusterInfo(id, false);
    return cluster && cluster->isValid(CoreEngine::instance()->getCurrentUid());
}

} // namespace

SendRoad::SendRoad(ChatEngine &engine, DataStore &store, MessagePublisher &publisher,
                   SequenceForwardTool &forwarder, const AckTracker &acks, ClaimSet &resending,
                   const LifetimeGuard &guard)
    : m_engine(engine),
      m_store(store),
      m_publisher(publisher),
      m_forwarder(forwarder),
      m_acks(acks),
      m_guard(guard),
      m_resending(resending)
{
}

void SendRoad::setEarlierSteps(EarlierSteps earlierSteps)
{
    m_earlierSteps = std::move(earlierSteps);
}

int SendRoad::send(const ClusterCheck &check, const ChatMsgPtr &msg, Start start, Fail fail)
{
    if (check.isUnknown())
        return Refused;
    if (check.isFailed()) {
        makeClusterInvalidTipForMsg(msg, check.isClusterValid);
        return Refused;
    }

    m_forwarder.registerSend(*msg);
    if (check.road == ClusterCheck::Road::Direct || isValidNow(msg->clusterID()))
        return start();

    const quint64 localId = msg->localID();
    m_creatingChat.with([&](ThreadEntries &waits) { waits.emplace(localId, std::thread::id()); });
    handOver(localId);
    const ixo_async::Promise<void> answered;
    const auto created = std::make_shared<std::vector<ClusterID>>();
    createSingleChats({check.partnerUid}, [answered, created](const std::vector<ClusterID> &chats) {
        *created = chats;
        answered.setValue();
    });
    // Without an answer in time no chat came of it, and a late answer finds nothing to do.
    continueOrGiveUp(answered.getFuture(), &m_engine,
                     [this, msg, localId, created, start = std::move(start), fail = std::move(fail)] {
                         // This thread ends the wait now. It leaves once the message waits for what comes
                         // next, or once a failure road has stored the failure (endResend(), before it
                         // tells); also when a start throws.
                         m_creatingChat.with([&](ThreadEntries &waits) {
                             if (const auto waiting = findEntry(waits, localId, {}); waiting != waits.end())
                                 waiting->second = std::this_thread::get_id();
                         });
                         const auto leave = qScopeGuard([&] { leaveCreatingChatHere(localId); });
                         if (created->empty()) {
                             if (fail)
                                 fail();
                             else
                                 failSend(msg);
                             return;
                         }
                         // The message goes out once for each chat that the contacts engine reports and
                         // knows.
                         for (size_t i = 0; i < created->size(); ++i)
                             start();
                     });
    return Accepted;
}

int SendRoad::send(ClaimSet::Claim claim, const ClusterCheck &check, const ChatMsgPtr &msg, Start start,
                   Fail fail)
{
    // Held until the message is in its next step, or its send has ended.
    const ClaimSet::Claim firstStep = std::move(claim);
    return send(check, msg, std::move(start), std::move(fail));
}

int SendRoad::resend(const ClusterCheck &check, const ChatMsgPtr &msg, Start start, Fail fail)
{
    return resend(claimToResend(*msg), check, msg, std::move(start), std::move(fail));
}

int SendRoad::resend(ClaimSet::Claim claim, const ClusterCheck &check, const ChatMsgPtr &msg, Start start,
                     Fail fail)
{
    if (!claim || check.isUnknown())
        return Refused;
    if (!restampForResend(msg, check.isFailed(), check.isClusterValid) || check.isFailed())
        return Refused;
    // Once the message has moved, a refusal of its start has failed it, which its signal tells.
    const int result = send(check, msg, std::move(start), std::move(fail));
    return result == Refused ? Accepted : result;
}

ClaimSet::Claim SendRoad::claimToSend(const ChatMsg &msg)
{
    // A new local id, which nobody else holds yet.
    return m_resending.claim(msg.localID());
}

ClaimSet::Claim SendRoad::holdToMove(quint64 localId)
{
    return m_resending.claim(localId);
}

ClaimSet::Claim SendRoad::claimToResend(const ChatMsg &msg)
{
    // A second request under the same local id would leave two answers for one wait.
    ClaimSet::Claim claim = m_resending.claim(msg.localID());
    if (!claim || isInAStep(msg.localID())) {
        qCInfo(lcMessaging) << "resend refused, the message is still on its way, localID:" << msg.localID();
        return {};
    }
    // An operation's answer comes under the message's local id too, and would end the resend.
    if (m_acks.awaitsOperation(msg.localID())) {
        qCInfo(lcMessaging) << "resend refused, an operation on the message waits, localID:" << msg.localID();
        return {};
    }
    // A delivered message would take a second server id and reach every member twice.
    if (isSent(msg))
        return {};
    return claim;
}

bool SendRoad::isUnderWay(quint64 localId) const
{
    return m_resending.isClaimed(localId) || isInAStep(localId);
}

void SendRoad::endResend(quint64 localId)
{
    leaveCreatingChatHere(localId);
    m_resending.releaseHeldHere(localId);
}

void SendRoad::handOver(quint64 localId)
{
    m_resending.releaseHeldHere(localId);
}

void SendRoad::leaveCreatingChatHere(quint64 localId)
{
    m_creatingChat.with([&](ThreadEntries &waits) {
        if (const auto here = findEntry(waits, localId, std::this_thread::get_id()); here != waits.end())
            waits.erase(here);
    });
}

bool SendRoad::waitsForChatOrAck(quint64 localId) const
{
    // An operation's answer would end the send as well.
    return isCreatingChat(localId) || m_acks.isWaiting(localId) || m_acks.awaitsOperation(localId);
}

bool SendRoad::isDelivered(const ChatMsg &msg)
{
    return msg.sentStatus() == SentStatus::Sent && msg.msgID() != 0;
}

quint64 SendRoad::deliveredId(const ChatMsg &msg) const
{
    if (isDelivered(msg))
        return msg.msgID();
    // The copy may have missed an acknowledgement that came after its time-out.
    ChatMsgPtr stored;
    if (m_store.getBizChatMsgByLocalID(msg.clusterID(), msg.localID(), stored) && stored
        && isDelivered(*stored))
        return stored->msgID();
    // Stored, a copy that names a delivered message's server id under another local id takes its row over.
    if (msg.msgID() != 0 && m_store.getChatMsgByMsgID(msg.clusterID(), msg.msgID(), stored) && stored
        && isDelivered(*stored))
        return stored->msgID();
    return 0;
}

bool SendRoad::isSent(const ChatMsg &msg) const
{
    const bool sent = deliveredId(msg) != 0;
    if (sent)
        qCInfo(lcMessaging) << "resend refused, the message was sent, localID:" << msg.localID();
    return sent;
}

bool SendRoad::isInAStep(quint64 localId) const
{
    return isCreatingChat(localId) || (m_earlierSteps && m_earlierSteps(localId)) || isCreatingChat(localId)
           || m_acks.isWaiting(localId);
}

bool SendRoad::isCreatingChat(quint64 localId) const
{
    return m_creatingChat.with([&](const ThreadEntries &waits) { return waits.contains(localId); });
}

void SendRoad::createSingleChats(const std::vector<quint64> &partnerUids,
                                 std::function<void(const std::vector<ClusterID> &)> then)
{
    std::vector<ClusterID> targets;
    for (const quint64 uid : partnerUids)
        targets.emplace_back(uid, ClusterType::SingleTarget);

    qCInfo(lcMessaging) << "createSingleCluster";
    ContactsEngine::instance()->createSingleCluster(
        targets, m_guard.posted([then = std::move(then)](const std::vector<ClusterID> &reported) {
            std::vector<ClusterID> created;
            for (const ClusterID &id : reported) {
                if (const auto cluster = ContactsEngine::instance()->findClusterById(id.id()))
                    created.push_back(cluster->id());
            }
            then(created);
        }));
}

bool SendRoad::restampForResend(const ChatMsgPtr &msg, bool failed, bool isClusterValid)
{
    const SentStatus status = failed ? SentStatus::Failed : SentStatus::Sending;
    const auto time = quint32(IxoTime::getSecsSinceEpoch());
    const auto restamp = [&](ChatMsg &target) {
        target.setSentStatus(status);
        target.setTime(time);
    };
    // The copy is a snapshot: the move starts from the stored message, which keeps what was written since,
    // and an acknowledgement stored since the resend was let in (one that came after a time-out) keeps it.
    const ChatMsgPtr moved = m_store.moveChatMsg(*msg, [&](ChatMsg &stored) {
        if (isDelivered(stored))
            return false;
        restamp(stored);
        return true;
    });
    if (!moved) {
        qCInfo(lcMessaging) << "resend refused, the message was sent, localID:" << msg->localID();
        return false;
    }
    Q_EMIT m_engine.deleteChatMsg(msg);
    restamp(*msg);
    if (!failed) {
        MessagePublisher::Stored stored;
        stored.session = m_store.applyMovedChatMsg(moved, stored.isNew);
        m_publisher.announce(stored);
        m_publisher.emitReceiveChatMsgSignal(msg, true);
        return true;
    }
    m_publisher.emitReceiveChatMsgSignal(msg, true);
    makeClusterInvalidTipForMsg(msg, isClusterValid);
    return true;
}

void SendRoad::makeClusterInvalidTip(const ClusterID &id, bool isClusterValid)
{
    const auto tip = std::make_shared<ChatMsg>();
    tip->setClusterID(id);
    tip->setType(ChatMsgType::Event);
    tip->setSentStatus(SentStatus::Failed);
    tip->setTime(quint32(IxoTime::getSecsSinceEpoch()));
    tip->encodeToContent(ContentKey::Type, int(invalidClusterReason(id, isClusterValid)));
    m_publisher.publish(tip);
}

void SendRoad::makeClusterInvalidTipForMsg(const ChatMsgPtr &msg, bool isClusterValid)
{
    makeClusterInvalidTip(msg->clusterID(), isClusterValid);
}

void SendRoad::failSend(const ChatMsgPtr &msg)
{
    msg->setSentStatus(SentStatus::Failed);
    m_store.updateChatMsgSentStatus(msg);
    endResend(msg->localID());
    Q_EMIT m_engine.msgSendFailure(msg, msg->localID());
}

} // namespace IxoChatEngine
