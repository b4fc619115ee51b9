#pragma once

#include "messaging/EndedRequests.h"
#include "platform/common/ChatMsg.h"
#include "platform/serverproxy/GroupChatMessages.h"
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

/// How an answer is matched to the request that it answers.
enum class AnswerKey {
    /// Its sequence names a request that the engine sent about the message that the answer names.
    Request,
    /// By the key that its kind gives it: an acknowledgement by its chat sequence, the local id of the
    /// message. It has no sequence, or, from a server that is not known to echo, one that names only a
    /// request about its message that ended.
    Message,
    /// By the key that its kind gives it, under a sequence that names no request of the engine's about its
    /// message: ending one of those, it shows that the server numbers its answers itself.
    Stranger,
    /// It repeats an answer that was matched by its message, under the same sequence of the server's own; it
    /// changes nothing.
    Repeat,
};

/// The user's recalls, hides, shows and pins, from the request (any thread) to the server's answer.
///
/// Their answers come under the local id of their message, as its send's do. An operation on a message that
/// is not delivered yet is refused, and so is a resend while an operation on its message waits, so that an
/// answer only ever ends the request that it answers. Operations on one message don't keep one another out.
class MessageOperations
{
public:
    /// A late answer is still carried out, so unanswered operations have no time limit; at most this many
    /// wait. As many of those that left are remembered, so that their late answers are known.
    static constexpr std::size_t bound = 1'000;

    /// Whether a send of the message with this local id has not ended yet, or a resend is setting it on its
    /// way.
    using IsUnderWay = std::function<bool(quint64 localId)>;

    MessageOperations(ChatEngine &engine, DataStore &store, MessagePublisher &publisher,
                      IsUnderWay isUnderWay);
    /// Hands the requests on to earlierRequests().
    ~MessageOperations();
    Q_DISABLE_COPY_MOVE(MessageOperations)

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
    /// Whether the sequence of \a ack is that of a request for an operation on the message that it names,
    /// that waits, was given up or ended lately, also of an earlier engine.
    bool names(const GroupChatRecvAckResponse &ack) const;
    /// Whether the sequence of \a ack is that of a request for an operation on the message that it names that
    /// waits or was given up.
    bool awaits(const GroupChatRecvAckResponse &ack) const;
    /// Carries out the operation that \a ack answers. False when it answers none that waits.
    bool complete(const GroupChatRecvAckResponse &ack, AnswerKey key);
    /// Forgets the operation that the server refused. False when \a ack answers none that waits.
    bool abandon(const GroupChatRecvAckResponse &ack, AnswerKey key);
    /// Hears the late answer to an operation that had left the bound: logs it, and carries out a recall, or a
    /// hide that nothing was asked of its message after, that the server did. Logs a second answer to one
    /// that ended, or one to an earlier engine's, which changes nothing. False when it answers none.
    bool hearLate(const GroupChatRecvAckResponse &ack, AnswerKey key);
    /// A notice pin's answer names the pinned message, and perhaps its chat.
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
        /// As it was asked for.
        RequestedMessage message;
        /// The sequence of the request that the engine sent; 0 for a pin, which the contacts engine sends.
        quint32 requestSequence;
        qint64 requestedAt;
        /// Tells it from another operation on the message while it is being entered.
        quint64 serial;
        /// It counts as waiting, but takes no answer until it has passed its check.
        bool isEntered;
    };

    /// What is left of an operation that left the bound unanswered.
    struct GivenUp
    {
        Kind kind;
        RequestedMessage message;
        quint32 requestSequence;
        /// Another operation on the message was asked for after it.
        bool isSuperseded = false;
    };

    /// An operation whose answer came.
    struct Answered
    {
        Kind kind;
        RequestedMessage message;
    };

    /// Whether a request, answered by a notice pin's answer or else by an acknowledgement, is one that an
    /// answer names: of its kind, about the message that it names.
    using IsAbout = std::function<bool(bool isNoticePin, const RequestedMessage &message)>;

    static const char *nameOf(Kind kind);

    bool addIfDelivered(Kind kind, const ChatMsgPtr &msg, quint32 requestSequence = 0);
    /// Returns the serial of the new entry.
    quint64 add(Kind kind, const ChatMsgPtr &msg, quint32 requestSequence, bool isEntered);
    void enter(quint64 serial);
    void withdraw(quint64 serial);
    /// Whether \a sequence is that of a request for an operation that waits or was given up, or else, unless
    /// \a isOpenOnly, ended lately, also of an earlier engine, and that \a isAbout the message that the
    /// answer names.
    bool names(quint32 sequence, const IsAbout &isAbout, bool isOpenOnly) const;
    /// Whether a request is about the message that \a ack names, by its chat and local id.
    static IsAbout isAboutMessageOf(const GroupChatRecvAckResponse &ack);
    /// Takes the waiting operation that \a rank ranks highest above 0, the earliest of equals, as answered.
    std::optional<Operation> takeAnswered(const std::function<int(const Operation &)> &rank);
    std::optional<Operation> takeAnswered(const GroupChatRecvAckResponse &ack, AnswerKey key);
    /// Whether a request that the contacts engine sent, a pin or unpin, of the message waits.
    bool awaitsPin(quint64 localId) const;
    std::optional<GivenUp> takeGivenUp(const std::function<bool(const GivenUp &)> &matches);
    /// Logs an answer to a request that ended, also of an earlier engine; false when \a sequence names none.
    bool hearSecondAnswer(quint32 sequence) const;
    /// The earlier engine's operation that went with \a sequence.
    static std::optional<EarlierRequest> earlierOperation(quint32 sequence);

    void completeRecall(const ChatMsgPtr &msg, const GroupChatRecvAckResponse &ack);
    void completeHideShow(const ChatMsgPtr &msg, bool isVisible, const GroupChatRecvAckResponse &ack);
    void processMessageToTopAck(const ChatMsgPtr &msg, bool isTop, const GroupChatRecvAckResponse &ack);

    ChatEngine &m_engine;
    DataStore &m_store;
    MessagePublisher &m_publisher;
    IsUnderWay m_isUnderWay;

    mutable std::mutex m_mutex;
    std::vector<Operation> m_waiting;
    std::vector<GivenUp> m_givenUp;
    EndedRequests<Answered> m_answered;
    quint64 m_lastSerial = 0;
    ListBound m_bound{bound, lcMessaging, "operations that await their answer"};
    ListBound m_givenUpBound{bound, lcMessaging, "given-up operations"};
};

/// Logs and sends a recall.
void sendCancelRequest(const CancelChatInGroup &request);

/// The bare requests, for which nothing waits.
void requestCancelChatMsg(const ClusterID &id, quint64 msgId, quint64 sequence, quint32 timeLimit);
void requestModifyChatMsg(const ChatMsg &msg);

} // namespace IxoChatEngine
