#pragma once

#include "messaging/ClusterCheck.h"
#include "support/ClaimSet.h"
#include "support/Locked.h"
#include "support/ThreadEntries.h"

#include <functional>
#include <vector>

namespace IxoEngine {
class ChatEngine;
}

namespace IxoChatEngine {

class AckTracker;
class DataStore;
class LifetimeGuard;
class MessagePublisher;
class SequenceForwardTool;

/// What every send and resend does between the cluster check and its own request or upload. Any thread.
///
///     const ClusterCheck check = checkCluster(id);
///     if (check.isUnknown())
///         return Refused;
///     const ChatMsgPtr msg = makeOwnMessage(id, type, check);
///     ClaimSet::Claim claim = m_road.claimToSend(*msg);
///     m_publisher.publish(msg);
///     return m_road.send(std::move(claim), check, msg, [this, msg] { return startUpload(msg); });
class SendRoad
{
public:
    /// The results of the facade's int slots.
    static constexpr int Accepted = 0;
    static constexpr int Refused = -1;

    /// Starts the request or the transfer, and answers with the slot's result.
    using Start = std::function<int()>;
    /// Ends a send whose failure no caller will hear of; failSend() when empty.
    using Fail = std::function<void()>;
    /// Whether the message with this local id is in a step of its send that comes before the request, such
    /// as a transfer.
    using EarlierSteps = std::function<bool(quint64 localId)>;

    /// A send or a resend holds its message in \a resending until the message is in a wait of its send.
    SendRoad(ChatEngine &engine, DataStore &store, MessagePublisher &publisher,
             SequenceForwardTool &forwarder, const AckTracker &acks, ClaimSet &resending,
             const LifetimeGuard &guard);

    /// Once, before the first send.
    void setEarlierSteps(EarlierSteps earlierSteps);

    /// Takes a published message down the road of \a check. Failed: the tip, and Refused. Direct: the result
    /// of \a start. Create first: Accepted, and later on the engine thread \a start once for each chat that
    /// came of it, whose result nobody sees, or \a fail when none did or none came within
    /// intervals().fetchTimeout.
    int send(const ClusterCheck &check, const ChatMsgPtr &msg, Start start, Fail fail = {});
    /// The same for a new message, whose first step \a claim holds, which ends with the call.
    int send(ClaimSet::Claim claim, const ClusterCheck &check, const ChatMsgPtr &msg, Start start,
             Fail fail = {});
    /// The same for a stored message, which is re-stamped first. Refused, and nothing changes, while the
    /// message is still on its way or once it was sent. In a chat that can't be used, the failed
    /// re-stamp and the tip, and Refused. Once the message has moved, a refused start is Accepted: it has
    /// failed the message, and told of it.
    int resend(const ClusterCheck &check, const ChatMsgPtr &msg, Start start, Fail fail = {});
    /// The same for a caller that holds the message's claim already, which ends with the call.
    int resend(ClaimSet::Claim claim, const ClusterCheck &check, const ChatMsgPtr &msg, Start start,
               Fail fail = {});

    /// The first step of a new message's send, entered before the message is stored: from then on it is on
    /// its way, so that a resend made on seeing it, from its own signals or from another thread, is refused.
    /// The next step lets it go, as a resend's claim.
    ClaimSet::Claim claimToSend(const ChatMsg &msg);
    /// A hold on the message for a caller that only moves it in its chat, which keeps resends out while it
    /// moves. Empty when another caller holds it already; the move goes on all the same.
    ClaimSet::Claim holdToMove(quint64 localId);
    /// A hold on the message for a resend, which keeps every other resend out. Empty while a send of the
    /// message has not ended yet: it is being stored or resent, waits for its single chat, for a step before
    /// its request, or for its acknowledgement; also empty while an operation on the message awaits its
    /// answer, which would end the resend, and once the message was delivered (deliveredId()).
    ClaimSet::Claim claimToResend(const ChatMsg &msg);
    /// Whether a send of the message has not ended yet, or a resend holds it: an operation on it (a recall,
    /// hide, show or pin) is then refused. It is asked once the operation counts as waiting, so that of a
    /// resend and an operation that start together one keeps out.
    bool isUnderWay(quint64 localId) const;
    /// Lets the message go that this thread is resending, or whose single chat did not come, once its send
    /// has stored its failure and before it tells of it, so that a resend made on hearing of it is not
    /// refused.
    void endResend(quint64 localId);
    /// Lets the message go that this thread is resending, now that a step of its send holds it.
    void handOver(quint64 localId);
    /// Whether the message waits for its single chat or for its acknowledgement, past every step from which
    /// its request is sent, or an operation on it awaits its answer, which comes under the same local id.
    bool waitsForChatOrAck(quint64 localId) const;

    /// Whether this copy of a message says that it was delivered: sent, with a server id.
    static bool isDelivered(const ChatMsg &msg);
    /// The server id under which the message was delivered, as handed in, or as the store holds it under its
    /// local id or under the handed server id in its chat; 0 when it was not delivered.
    quint64 deliveredId(const ChatMsg &msg) const;

    /// Asks for single chats with \a partnerUids. \a then gets those that now exist, on the engine thread.
    void createSingleChats(const std::vector<quint64> &partnerUids,
                           std::function<void(const std::vector<ClusterID> &)> then);

    /// Moves a stored message to the bottom of its chat: as sending, or as failed and followed by the tip.
    /// False, and nothing changes, when the store holds it delivered by then.
    bool restampForResend(const ChatMsgPtr &msg, bool failed, bool isClusterValid);

    void makeClusterInvalidTip(const ClusterID &id, bool isClusterValid);
    void makeClusterInvalidTipForMsg(const ChatMsgPtr &msg, bool isClusterValid);

    /// Stores \a msg as failed and emits msgSendFailure: for a send that ends before its request has left.
    void failSend(const ChatMsgPtr &msg);

private:
    /// Whether a send of the message is in one of its steps, asked in the order in which a message passes
    /// them: its single chat, a step before its request, its single chat again (the share and the thumbnail
    /// take the create-first road too), and its acknowledgement. As each step is entered before the last one
    /// is left, none is missed.
    bool isInAStep(quint64 localId) const;
    /// Whether the message was delivered (deliveredId()): a resend would deliver it twice.
    bool isSent(const ChatMsg &msg) const;
    bool isCreatingChat(quint64 localId) const;
    /// The entry of the message in the single-chat wait that this thread now ends, if it has not left yet.
    void leaveCreatingChatHere(quint64 localId);

    ChatEngine &m_engine;
    DataStore &m_store;
    MessagePublisher &m_publisher;
    SequenceForwardTool &m_forwarder;
    const AckTracker &m_acks;
    const LifetimeGuard &m_guard;
    EarlierSteps m_earlierSteps;
    ClaimSet &m_resending;
    /// Messages that wait for their single chat, each with the thread that ends its wait once the answer has
    /// come. An entry is left once: by a failure road of that thread once the failure is stored, or else
    /// when its continuation ends.
    Locked<ThreadEntries> m_creatingChat;
};

} // namespace IxoChatEngine
