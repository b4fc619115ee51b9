/*
 * Answers the client's group-chat requests out of a history of its own and speaks for the other
 * members. The constructor registers the handlers; a request that is not refused leaves a record
 * in the history or reads from it, and the answer goes back through deliver(). What other members
 * do takes the opposite way: the record is stored first, then announced with the id, talker and
 * time that the history returned, so a live message and its later history page agree. Handlers and
 * public methods share m_history, the sequence settings and the last acknowledgement.
 */
#include "sandbox/chat/ChatServer.h"

#include "platform/common/ChatMsg.h"
#include "platform/core/CoreEngine.h"
#include "sandbox/chat/Bodies.h"

namespace Sandbox {

using namespace IxoEngine;

namespace {

ClusterID clusterOf(const ClusterRequest &request)
{
    return ClusterID(request.clusterId, ClusterType(request.clusterType));
}

quint64 signedInUid()
{
    return CoreEngine::instance()->getCurrentUid();
}

std::string serverJsonOf(const Post &post)
{
    ChatMsg msg;
    msg.setType(post.type);
    msg.setContent(post.content);
    return msg.toSvrJsonString().toStdString();
}

template <typename Message>
Message messageAbout(const ClusterID &cluster)
{
    Message message;
    message.clusterId = cluster.id();
    message.clusterType = quint16(cluster.type());
    return message;
}

// Needs the record as History returned it: append() sets the id and the missing time on its own
// copy, not on the caller's.
template <typename Message>
Message announcementOf(const ClusterID &cluster, const MessageRecord &record)
{
    auto message = messageAbout<Message>(cluster);
    message.msgId = record.msgID;
    message.sourceUid = record.talker;
    message.timestamp = quint32(record.time);
    return message;
}

template <typename Message>
quint64 announce(const Message &message)
{
    ChatServer::deliver(message);
    return message.msgId;
}

// The leading 0 is a placeholder id that append() replaces. The user's pins and those of others
// both come through here, so their records have the same layout.
MessageRecord pinRecord(quint64 operatorUid, quint64 target, quint8 operation)
{
    return {0, operatorUid, MessageCode::Pin, Bodies::command(target, operation)};
}

} // namespace

ChatServer::ChatServer()
{
    acknowledgeSends();
    acknowledgeOperations();
    serveHistory();
}

ChatServer::~ChatServer()
{
    // The handlers capture this and use m_history and the acknowledgement state. Those members are
    // gone by the time the base class's destructor runs, so unplugging belongs here.
    unplug();
}

// Stores the post, then picks the announcement by the command that store() chose rather than by
// the post, so the record and the live message cannot differ in kind. The JSON is made once and
// serves both.
quint64 ChatServer::say(const ClusterID &cluster, const Post &post)
{
    const std::string json = serverJsonOf(post);
    const MessageRecord record = store(cluster, post, json);
    // Takes the message by value and fills the fields that the three response kinds have in
    // common.
    const auto announceAs = [&](auto message) {
        message.replyMsgId = post.quoteMsgId;
        message.json = json;
        return announce(message);
    };

    if (record.command == MessageCode::RichText) {
        auto message = announcementOf<RichTextChatMsg::Response>(cluster, record);
        message.type = quint16(post.type);
        // Has a value here, as store() chooses RichText only for a post with a contentId.
        message.contentId = *post.contentId;
        return announceAs(message);
    }
    if (record.command == MessageCode::Attachment) {
        auto message = announcementOf<ChatEmoteInGroup::Response>(cluster, record);
        message.type = quint16(post.type);
        message.data = post.attachment;
        return announceAs(message);
    }
    // What is left is plain text, the one kind whose announcement and body list the mentions.
    auto message = announcementOf<ChatInGroup::Response>(cluster, record);
    message.mentions = post.mentions;
    return announceAs(message);
}

quint64 ChatServer::say(const ClusterID &cluster, quint64 talker, const QString &text)
{
    return say(cluster, {talker, text});
}

// Returns the id of the recall command, not of the message it recalls: recalling message 3 as the
// sixth entry of a cluster returns 6. The other operations below return their own ids likewise.
quint64 ChatServer::recall(const ClusterID &cluster, quint64 operatorUid, quint64 target)
{
    auto command =
        announcementOf<CancelChatInGroup::Response>(cluster, m_history.recall(cluster, operatorUid, target));
    command.targetMsgId = target;
    return announce(command);
}

quint64 ChatServer::hideOrShow(const ClusterID &cluster, quint64 operatorUid, quint64 target,
                               quint8 operation)
{
    auto command = announcementOf<ChatHideShow::Response>(
        cluster, m_history.hideOrShow(cluster, operatorUid, target, operation));
    command.targetMsgId = target;
    command.operation = operation;
    return announce(command);
}

// Only adds a command record. Unlike recall() and hideOrShow(), it leaves the target's entry as it
// was.
quint64 ChatServer::pin(const ClusterID &cluster, quint64 operatorUid, quint64 target, quint8 operation)
{
    auto command = announcementOf<SetChatOnTop::Response>(
        cluster, m_history.append(cluster, pinRecord(operatorUid, target, operation)));
    command.targetMsgId = target;
    command.operation = operation;
    return announce(command);
}

quint64 ChatServer::raiseEvent(const ClusterID &cluster, quint64 operatorUid, quint16 type,
                               const QByteArray &data)
{
    // The operator goes in twice, as the record's talker and inside the body.
    const MessageRecord record = m_history.append(
        cluster, {0, operatorUid, MessageCode::ClusterEvent, Bodies::event(type, operatorUid, data)});
    auto event = announcementOf<EventChatInGroupResponse>(cluster, record);
    event.type = type;
    event.operatorUid = operatorUid;
    event.data = data;
    return announce(event);
}

quint64 ChatServer::warn(const ClusterID &cluster, quint64 target,
                         const std::vector<SensitiveWarningChatMsgInform::WordInfo> &words)
{
    // A warning has no member as its sender, so the talker, and with it the announced sourceUid,
    // is 0.
    const MessageRecord record =
        m_history.append(cluster, {0, 0, MessageCode::SensitiveWarning, Bodies::warning(target, words)});
    auto warning = announcementOf<SensitiveWarningChatMsgInform>(cluster, record);
    warning.sensMsgId = target;
    warning.words = words;
    return announce(warning);
}

quint64 ChatServer::remember(const ClusterID &cluster, const Post &post)
{
    return store(cluster, post, serverJsonOf(post)).msgID;
}

// A contentId outweighs the type: a post of type Text that has one is stored as rich text.
// Mentions reach the history for every kind, so mentionsOf() finds them even where the body has no
// room for them.
MessageRecord ChatServer::store(const ClusterID &cluster, const Post &post, const std::string &json)
{
    MessageRecord record{.talker = post.talker, .time = post.time};
    if (post.contentId) {
        record.command = MessageCode::RichText;
        record.body = Bodies::notice(post.quoteMsgId, quint16(post.type), *post.contentId, json, {});
    } else if (post.type == ChatMsgType::Text) {
        record.command = MessageCode::Text;
        record.body = Bodies::text(post.quoteMsgId, json, post.mentions, {});
    } else {
        record.command = MessageCode::Attachment;
        record.body = Bodies::attachment(post.quoteMsgId, quint16(post.type), json, post.attachment, {});
    }
    return m_history.append(cluster, record, post.mentions);
}

// Registers a handler that asks resultFor() first and calls perform only on success, so a refused
// request leaves no record. Its acknowledgement is then built from an empty record but still
// carries the sequences and the code.
template <typename Request, typename Perform>
void ChatServer::acknowledge(Perform perform)
{
    handle<Request>([this, perform](const Request &request) {
        const ClusterID cluster = clusterOf(request);
        const quint32 code = resultFor(request);
        auto ack = announcementOf<GroupChatRecvAckResponse>(
            cluster, code == ResponseCode::Success ? perform(cluster, request) : MessageRecord());
        ack.sequence = answerSequenceFor(request);
        ack.chatSequence = request.chatSequence;
        ack.chatRspCode = code;
        {
            // The copy has to be kept before the move below gives ack away. The lock ends with
            // this block, so it is not held during delivery.
            const std::lock_guard lock(m_lastAckMutex);
            m_lastAck = ack;
        }
        deliver(std::move(ack));
    });
}

// Does nothing before the first acknowledgement. Refusals are repeated too, since acknowledge()
// keeps its answer whatever the code.
void ChatServer::repeatLastAcknowledgement()
{
    const std::lock_guard lock(m_lastAckMutex);
    if (m_lastAck)
        deliver(*m_lastAck);
}

// For requests that only read. The sequence is the request's own whatever answerWith() set, and a
// refusal carries just the cluster, the sequence and the code.
template <typename Request, typename Fill>
void ChatServer::respond(Fill fill)
{
    handle<Request>([this, fill](const Request &request) {
        auto response = messageAbout<typename Request::Response>(clusterOf(request));
        response.sequence = request.GetSequence();
        response.responseCode = resultFor(request);
        if (response.responseCode == ResponseCode::Success)
            fill(request, response);
        deliver(std::move(response));
    });
}

void ChatServer::acknowledgeSends()
{
    acknowledge<ChatInGroup>([this](const ClusterID &cluster, const ChatInGroup &sent) {
        const QByteArray body = Bodies::text(sent.replyMsgId, sent.json, sent.mentions, sent.pushContent);
        // signedInUid() is asked when the request arrives, not when the handler is registered, so
        // the record belongs to whoever is signed in then.
        return m_history.append(cluster, {0, signedInUid(), MessageCode::Text, body}, sent.mentions);
    });
    acknowledge<ChatEmoteInGroup>([this](const ClusterID &cluster, const ChatEmoteInGroup &sent) {
        const QByteArray body =
            Bodies::attachment(sent.replyMsgId, sent.type, sent.json, sent.data, sent.pushContent);
        return m_history.append(cluster, {0, signedInUid(), MessageCode::Attachment, body});
    });
    acknowledge<RichTextChatMsg>([this](const ClusterID &cluster, const RichTextChatMsg &sent) {
        const QByteArray body =
            Bodies::notice(sent.replyMsgId, sent.type, sent.contentId, sent.json, sent.pushContent);
        return m_history.append(cluster, {0, signedInUid(), MessageCode::RichText, body});
    });
}

void ChatServer::acknowledgeOperations()
{
    // The same History operations as for other members, so the target changes in the same way; the
    // client gets an acknowledgement instead of an announcement.
    acknowledge<CancelChatInGroup>([this](const ClusterID &cluster, const CancelChatInGroup &request) {
        return m_history.recall(cluster, signedInUid(), request.targetMsgId);
    });
    acknowledge<ChatHideShow>([this](const ClusterID &cluster, const ChatHideShow &request) {
        return m_history.hideOrShow(cluster, signedInUid(), request.targetMsgId, request.operation);
    });
    acknowledge<SetChatOnTop>([this](const ClusterID &cluster, const SetChatOnTop &request) {
        // The request has a flag, the record an operation code.
        const quint8 operation = request.pin ? PinOperation::Pin : PinOperation::Unpin;
        return m_history.append(cluster, pinRecord(signedInUid(), request.targetMsgId, operation));
    });
    // Leaves nothing in the history. It is written out because respond() would echo the request's
    // sequence, while this answer follows answerWith().
    handle<OperateChatOnTop>([this](const OperateChatOnTop &request) {
        auto response = messageAbout<OperateChatOnTop::Response>(clusterOf(request));
        response.sequence = answerSequenceFor(request);
        response.responseCode = resultFor(request);
        response.setMsgId = request.setMsgId;
        deliver(response);
    });
}

quint32 ChatServer::answerSequenceFor(const IRequest &request)
{
    switch (m_answerSequence.load()) {
    case AnswerSequence::Echo:
        return request.GetSequence();
    case AnswerSequence::None:
        return 0;
    // Every call uses up a number, so ask once for each answer. The counter is atomic: handlers on
    // different threads get different numbers.
    case AnswerSequence::Own:
        return ++m_lastOwnSequence;
    case AnswerSequence::Same:
        return sameSequence;
    case AnswerSequence::One:
        return 1;
    }
    return 0;
}

void ChatServer::serveHistory()
{
    // Makes the handler for one direction. The inner lambda copies before, as the outer call has
    // long returned when a request comes.
    const auto pageServer = [this](bool before) {
        return [this, before](const PageRequest &request, HistoryPage &page) {
            page.locateMsgId = request.locateMsgId;
            // The number asked for, which may be more than the records found.
            page.expectedMsgNum = request.count;
            page.includeFlag = request.includeFlag;
            page.setRecords(m_history.page(clusterOf(request), request, before));
        };
    };
    // Forward means towards older messages here, backward towards newer ones.
    respond<GetForwardChatInGroup>(pageServer(true));
    respond<GetBackwardChatInGroup>(pageServer(false));
    respond<GetBatchSpecificChatMessage>([this](const auto &request, auto &response) {
        // Ids that the history does not hold are left out, so there may be fewer records than ids.
        response.setRecords(m_history.find(clusterOf(request), request.msgIds));
    });
    respond<GetGroupATMsgIDList>([this](const auto &request, auto &response) {
        response.msgIds = m_history.mentionsOf(clusterOf(request), signedInUid());
    });
}

} // namespace Sandbox
