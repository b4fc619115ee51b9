#pragma once

#include "platform/common/ChatMsgType.h"
#include "platform/serverproxy/GroupChatMessages.h"
#include "sandbox/chat/History.h"
#include "sandbox/chat/Switchboard.h"

#include <QString>

#include <atomic>
#include <mutex>
#include <optional>

namespace Sandbox {

/// A message of another member.
struct Post
{
    quint64 talker = 0;
    QString content;
    IxoEngine::ChatMsgType type = IxoEngine::ChatMsgType::Text;
    std::vector<quint64> mentions{};
    quint64 quoteMsgId = 0;
    QByteArray attachment{};
    /// Given, the message travels as rich text.
    std::optional<quint64> contentId{};
    /// 0 is now.
    qint32 time = 0;
};

/// The group-chat server: acknowledges the user's requests, serves history and plays the other members.
class ChatServer : public Switchboard
{
public:
    using ClusterID = IxoEngine::ClusterID;

    /// The sequence that the server's acknowledgements and notice pin answers carry.
    enum class AnswerSequence {
        /// The request's.
        Echo,
        /// None: the answer names its request by the key that its kind gives.
        None,
        /// One of the server's own, counted from 1 as the client counts its requests, so that it may name
        /// another request of the client's.
        Own,
        /// The same of the server's own in every answer.
        Same,
        /// 1 in every answer, which is also the first number that the client gave a request of its own.
        One,
    };

    ChatServer();
    ~ChatServer() override;

    /// Own numbers count from 1 again.
    void answerWith(AnswerSequence sequence)
    {
        m_answerSequence = sequence;
        m_lastOwnSequence = 0;
    }
    /// The sequence that an answer to \a request carries, as answerWith() says; for a handler of the
    /// caller's own that answers in the server's place. Any thread.
    quint32 answerSequenceFor(const IRequest &request);
    /// Delivers the latest acknowledgement once more, as a server that repeats itself.
    void repeatLastAcknowledgement();
    /// What AnswerSequence::Same gives.
    static constexpr quint32 sameSequence = 0x7fff'fff0;

    History &history() { return m_history; }

    // What others do. Each goes into the history, is announced to the client and returns its message id.
    quint64 say(const ClusterID &cluster, const Post &post);
    quint64 say(const ClusterID &cluster, quint64 talker, const QString &text);
    quint64 recall(const ClusterID &cluster, quint64 operatorUid, quint64 target);
    quint64 hideOrShow(const ClusterID &cluster, quint64 operatorUid, quint64 target, quint8 operation);
    quint64 pin(const ClusterID &cluster, quint64 operatorUid, quint64 target,
                quint8 operation = PinOperation::Pin);
    quint64 raiseEvent(const ClusterID &cluster, quint64 operatorUid, quint16 type, const QByteArray &data);
    quint64 warn(const ClusterID &cluster, quint64 target,
                 const std::vector<SensitiveWarningChatMsgInform::WordInfo> &words);

    /// Like say(), while the client was away: it finds the message only in the history.
    quint64 remember(const ClusterID &cluster, const Post &post);

private:
    MessageRecord store(const ClusterID &cluster, const Post &post, const std::string &json);

    /// Unless the request is refused, \a perform does it for the user and returns the record that it left.
    template <typename Request, typename Perform>
    void acknowledge(Perform perform);
    /// Unless the request is refused, \a fill completes its Response.
    template <typename Request, typename Fill>
    void respond(Fill fill);

    void acknowledgeSends();
    void acknowledgeOperations();
    void serveHistory();

    History m_history;
    std::atomic<AnswerSequence> m_answerSequence = AnswerSequence::Echo;
    std::atomic<quint32> m_lastOwnSequence = 0;
    std::mutex m_lastAckMutex;
    std::optional<GroupChatRecvAckResponse> m_lastAck;
};

} // namespace Sandbox
