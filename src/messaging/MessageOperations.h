#pragma once

#include "platform/common/ChatMsg.h"
#include "platform/serverproxy/GroupChatMessages.h"
#include "support/ClaimSet.h"
#include "support/ListBound.h"
#include "support/Logging.h"
#include "support/Namespaces.h"

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace IxoEngine {
class ChatEngine;
}

namespace IxoChatEngine {

class DataStore;
class MessagePublisher;

/// The user's recalls, hides, shows and pins, from the request (any thread) to the server's answer.
///
/// Their answers come under the local id of their message, as its send's do. An operation on a message that
/// is not delivered yet is refused, and so is a resend while an operation on its message waits, so that an
/// answer only ever ends the request that it answers.
class MessageOperations
{
public:
    /// A late answer is still carried out, so unanswered operations have no time limit; at most this many
    /// wait. As many of those that left are remembered, so that their late answers are known.
    static constexpr std::size_t bound = 1'000;

    /// Holds a message while an operation on it is entered, which keeps its resends out; empty while a send
    /// of it is on its way.
    using Hold = std::function<ClaimSet::Claim(quint64 localId)>;

    MessageOperations(ChatEngine &engine, DataStore &store, MessagePublisher &publisher, Hold hold);

    // Each asks the server, unless the message has no server id or a send of it is still on its way: then it
    // logs one warning and sends nothing.
    void cancelChatMsg(const ChatMsgPtr &msg, quint32 timeLimit);
    void showHideChatMsg(const ChatMsgPtr &msg, bool isVisible);
    void setMessageToTop(const ChatMsgPtr &msg, bool isTop);
    void operateNoticeOnTop(const ChatMsgPtr &msg);
    /// Pins a notice on its acknowledgement, which has just ended its send.
    void pinDeliveredNotice(const ChatMsgPtr &msg);

    /// Whether an operation on the message with \a localId awaits its answer.
    bool isWaiting(quint64 localId) const;
    /// Carries out the operation that \a ack answers. False when it answers none that waits.
    bool complete(const GroupChatRecvAckResponse &ack);
    /// Forgets the operation that the server refused. False when \a ack answers none that waits.
    bool abandon(const GroupChatRecvAckResponse &ack);
    /// Hears the late answer to an operation that had left the bound: logs it, and carries out a recall, or a
    /// hide that nothing was asked of its message after, that the server did. False when it answers none.
    bool hearLate(const GroupChatRecvAckResponse &ack);
    void onOperateNoticeOnTopResponse(const OperateChatOnTop::Response &response);

private:
    enum class Kind {
        Recall,
        Hide,
        Show,
        Pin,
        Unpin,
        PinNotice,
    };

    struct Operation
    {
        Kind kind;
        ChatMsgPtr msg;
        /// The sequence of the request that the engine sent; 0 for a pin, which the contacts engine sends.
        quint32 requestSequence;
        qint64 requestedAt;
    };

    /// What is left of an operation that left the bound unanswered; a notice pin leaves nothing.
    struct GivenUp
    {
        Kind kind;
        ClusterID cluster;
        quint64 localId;
        quint64 msgId;
        quint32 requestSequence;
        /// Another operation on the message was asked for after it.
        bool isSuperseded = false;
    };

    static const char *nameOf(Kind kind);

    bool addIfDelivered(Kind kind, const ChatMsgPtr &msg, quint32 requestSequence = 0);
    void add(Kind kind, const ChatMsgPtr &msg, quint32 requestSequence = 0);
    std::optional<Operation> takeFirst(const std::function<bool(const Operation &)> &matches);
    std::optional<Operation> takeAnswered(const GroupChatRecvAckResponse &ack);
    std::optional<GivenUp> takeGivenUp(const GroupChatRecvAckResponse &ack);
    void requestNoticePin(const ChatMsg &msg);

    void completeRecall(const ChatMsgPtr &msg, const GroupChatRecvAckResponse &ack);
    void completeHideShow(const ChatMsgPtr &msg, bool isVisible, const GroupChatRecvAckResponse &ack);
    void processMessageToTopAck(const ChatMsgPtr &msg, bool isTop, const GroupChatRecvAckResponse &ack);

    ChatEngine &m_engine;
    DataStore &m_store;
    MessagePublisher &m_publisher;
    Hold m_hold;

    mutable std::mutex m_mutex;
    std::vector<Operation> m_waiting;
    std::vector<GivenUp> m_givenUp;
    ListBound m_bound{bound, lcMessaging, "operations that await their answer"};
    ListBound m_givenUpBound{bound, lcMessaging, "given-up operations"};
};

/// Logs and sends a recall.
void sendCancelRequest(const CancelChatInGroup &request);

/// The bare requests, for which nothing waits.
void requestCancelChatMsg(const ClusterID &id, quint64 msgId, quint64 sequence, quint32 timeLimit);
void requestModifyChatMsg(const ChatMsg &msg);

} // namespace IxoChatEngine
