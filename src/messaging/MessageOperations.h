#pragma once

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

/// The user's recalls, hides, shows and pins, from the request (any thread) to the server's answer.
class MessageOperations
{
public:
    /// A late answer is still carried out, so unanswered operations have no time limit; at most this many
    /// wait.
    static constexpr std::size_t bound = 1'000;

    MessageOperations(ChatEngine &engine, DataStore &store, MessagePublisher &publisher);

    /// Awaits the answer to a recall; the caller then sends requestCancelChatMsg().
    void cancelChatMsg(const ChatMsgPtr &msg);
    void showHideChatMsg(const ChatMsgPtr &msg, bool isVisible);
    void setMessageToTop(const ChatMsgPtr &msg, bool isTop);
    void operateNoticeOnTop(const ChatMsgPtr &msg);

    /// Carries out the operation that \a ack answers. False when it answers none.
    bool complete(const GroupChatRecvAckResponse &ack);
    /// Forgets the operation that the server refused. False when there is none for \a localId.
    bool abandon(quint64 localId);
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
        qint64 requestedAt;
    };

    void add(Kind kind, const ChatMsgPtr &msg);
    std::optional<Operation> takeFirst(const std::function<bool(const Operation &)> &matches);
    std::optional<Operation> takeAnswered(quint64 localId);

    void completeRecall(const ChatMsgPtr &msg, const GroupChatRecvAckResponse &ack);
    void completeHideShow(const ChatMsgPtr &msg, bool isVisible, const GroupChatRecvAckResponse &ack);
    void processMessageToTopAck(const ChatMsgPtr &msg, bool isTop, const GroupChatRecvAckResponse &ack);

    ChatEngine &m_engine;
    DataStore &m_store;
    MessagePublisher &m_publisher;

    std::mutex m_mutex;
    std::vector<Operation> m_waiting;
    ListBound m_bound{bound, lcMessaging, "operations that await their answer"};
};

/// The bare requests, for which nothing waits.
void requestCancelChatMsg(const ClusterID &id, quint64 msgId, quint64 sequence, quint32 timeLimit);
void requestModifyChatMsg(const ChatMsg &msg);

} // namespace IxoChatEngine
