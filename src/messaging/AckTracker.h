#pragma once

#include "messaging/MessageOperations.h"
#include "messaging/SendWaitList.h"

struct GroupChatRecvAckResponse;

namespace IxoEngine {
class ChatEngine;
}

namespace IxoChatEngine {

class DataStore;
class MessagePublisher;
class SequenceForwardTool;

/// Ends every send whose request has left: acknowledged, refused or timed out.
///
/// An answer whose sequence names a request of the engine's about the message that the answer names, by its
/// chat and chat sequence, belongs to that request: one that waits or was given up, or, from a server that is
/// known to echo, one that ended. Any other is matched by its chat sequence, the local id of its message,
/// which a send and every operation on the message share; it ends at most one of them. A sequence of the
/// server's own only tells a repeat of an answer.
class AckTracker
{
public:
    AckTracker(ChatEngine &engine, DataStore &store, MessagePublisher &publisher,
               MessageOperations &operations, SequenceForwardTool &forwarder);

    /// Any thread, before the request with \a requestSequence leaves.
    void pushToWait(const ChatMsgPtr &msg, quint32 requestSequence);
    /// Whether a send with this local id has left and awaits its answer.
    bool isWaiting(quint64 localId) const;
    /// Whether an operation on the message with this local id awaits its answer, which comes under that id.
    bool awaitsOperation(quint64 localId) const;

    void onChatRecvAck(const GroupChatRecvAckResponse &ack);
    void failOverdueSends();

private:
    /// An answer that was matched by its message, by the sequence that it came with.
    struct Heard
    {
        quint64 localId;
        ClusterID cluster;
        quint64 msgId;
        quint32 time;
        quint32 code;

        friend bool operator==(const Heard &, const Heard &) = default;
    };

    /// How \a ack is matched. An answer under the sequence of a waiting request shows that the server echoes
    /// the engine's sequences, unless it has been seen to number them itself; any other with a sequence is
    /// remembered, so that a repeat of it is known.
    AnswerKey hear(const GroupChatRecvAckResponse &ack);
    void popFromWait(const GroupChatRecvAckResponse &ack);
    void processRecvAckError(const GroupChatRecvAckResponse &ack);
    SendWaitList::Taken takeSend(const GroupChatRecvAckResponse &ack, AnswerKey key);
    void followUp(const ChatMsgPtr &msg);
    void markFailed(const ChatMsgPtr &msg);
    void reportEnd(const ChatMsgPtr &msg, quint32 result);

    ChatEngine &m_engine;
    DataStore &m_store;
    MessagePublisher &m_publisher;
    MessageOperations &m_operations;
    SequenceForwardTool &m_forwarder;
    SendWaitList m_sendWaitList;
    Locked<EndedRequests<Heard>> m_heard;
};

} // namespace IxoChatEngine
