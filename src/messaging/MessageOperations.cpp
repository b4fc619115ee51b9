#include "messaging/MessageOperations.h"

#include "IxoChatEngine/ChatEngine.h"
#include "messaging/MessagePublisher.h"
#include "messaging/ServerMessages.h"
#include "platform/base/IxoTime.h"
#include "platform/contacts/ContactsEngine.h"
#include "platform/core/CoreEngine.h"
#include "store/DataStore.h"
#include "support/Intervals.h"
#include "support/Logging.h"

#include <algorithm>

namespace IxoChatEngine {

MessageOperations::MessageOperations(ChatEngine &engine, DataStore &store, MessagePublisher &publisher,
                                     Hold hold)
    : m_engine(engine),
      m_store(store),
      m_publisher(publisher),
      m_hold(std::move(hold))
{
}

void MessageOperations::cancelChatMsg(const ChatMsgPtr &msg, quint32 timeLimit)
{
    qCInfo(lcMessaging) << "ChatEngine start cancelChatMsg, msgId:" << msg->msgID()
                        << ",localId:" << msg->localID() << ",content:" << msg->content();
    const ClusterID id = msg->clusterID();
    const CancelChatInGroup request(id.id(), quint16(id.type()), msg->msgID(), msg->localID(), 0, nullptr,
                                    timeLimit);
    if (addIfDelivered(Kind::Recall, msg, request.GetSequence()))
        sendCancelRequest(request);
}

void MessageOperations::showHideChatMsg(const ChatMsgPtr &msg, bool isVisible)
{
    const ClusterID id = msg->clusterID();
    const ChatHideShow request(id.id(), quint16(id.type()), msg->msgID(),
                               isVisible ? HideShowOperation::Show : HideShowOperation::Hide, {},
                               msg->localID(), 0, nullptr);
    if (addIfDelivered(isVisible ? Kind::Show : Kind::Hide, msg, request.GetSequence()))
        request.send();
}

void MessageOperations::setMessageToTop(const ChatMsgPtr &msg, bool isTop)
{
    if (!addIfDelivered(isTop ? Kind::Pin : Kind::Unpin, msg))
        return;
    if (isTop)
        ContactsEngine::instance()->requestTopMessage(msg->clusterID(), msg->msgID(), msg->localID());
    else
        ContactsEngine::instance()->requestCancelTopMessage(msg->clusterID(), msg->msgID(), msg->localID());
}

void MessageOperations::operateNoticeOnTop(const ChatMsgPtr &msg)
{
    if (addIfDelivered(Kind::PinNotice, msg))
        requestNoticePin(*msg);
}

void MessageOperations::pinDeliveredNotice(const ChatMsgPtr &msg)
{
    add(Kind::PinNotice, msg);
    requestNoticePin(*msg);
}

bool MessageOperations::isWaiting(quint64 localId) const
{
    const std::lock_guard lock(m_mutex);
    return std::any_of(m_waiting.begin(), m_waiting.end(),
                       [&](const Operation &operation) { return operation.msg->localID() == localId; });
}

bool MessageOperations::complete(const GroupChatRecvAckResponse &ack)
{
    const std::optional<Operation> operation = takeAnswered(ack);
    if (!operation)
        return false;

    switch (operation->kind) {
    case Kind::Recall:
        qCInfo(lcMessaging) << "find it in vecUndoMsg, localID:" << operation->msg->localID();
        completeRecall(operation->msg, ack);
        break;
    case Kind::Hide:
    case Kind::Show:
        completeHideShow(operation->msg, operation->kind == Kind::Show, ack);
        break;
    case Kind::Pin:
    case Kind::Unpin:
    case Kind::PinNotice:
        processMessageToTopAck(operation->msg, operation->kind != Kind::Unpin, ack);
        break;
    }
    return true;
}

bool MessageOperations::abandon(const GroupChatRecvAckResponse &ack)
{
    return takeAnswered(ack).has_value();
}

bool MessageOperations::hearLate(const GroupChatRecvAckResponse &ack)
{
    const std::optional<GivenUp> late = takeGivenUp(ack);
    if (!late)
        return false;

    ChatMsgPtr msg;
    m_store.getChatMsgByMsgID(late->cluster, late->msgId, msg);
    const bool isDone = ack.GetChatRspCode() == ResponseCode::Success && msg;
    // A recall is final; a hide holds only while nothing else was asked of its message, such as a show.
    const bool isRecall = isDone && late->kind == Kind::Recall && !msg->isUndone();
    const bool isHide = isDone && late->kind == Kind::Hide && !late->isSuperseded && !msg->isDeleted();
    qCInfo(lcMessaging) << "late answer to a given-up" << nameOf(late->kind)
                        << (isRecall || isHide ? "carried out" : "changes nothing")
                        << ", code:" << ack.GetChatRspCode() << ",localID:" << late->localId;
    if (isRecall)
        completeRecall(msg, ack);
    else if (isHide)
        completeHideShow(msg, false, ack);
    return true;
}

void MessageOperations::onOperateNoticeOnTopResponse(const OperateChatOnTop::Response &response)
{
    // Server ids count within a chat.
    const ClusterID id = clusterOf(response);
    const std::optional<Operation> pin = takeFirst([&](const Operation &operation) {
        return operation.kind == Kind::PinNotice && operation.msg->msgID() == response.GetSetMsgID()
               && operation.msg->clusterID() == id;
    });
    if (isFault(response) || !pin)
        return;
    pin->msg->setMessageTop(true);
    Q_EMIT m_engine.messageToTopChatMsg(pin->msg, true);
}

const char *MessageOperations::nameOf(Kind kind)
{
    switch (kind) {
    case Kind::Recall:
        return "recall";
    case Kind::Hide:
        return "hide";
    case Kind::Show:
        return "show";
    case Kind::Pin:
        return "pin";
    case Kind::Unpin:
        return "unpin";
    case Kind::PinNotice:
        return "notice pin";
    }
    return "operation";
}

/// A message without a server id has none for the request to name, and while it is on its way the answer
/// would end its send.
bool MessageOperations::addIfDelivered(Kind kind, const ChatMsgPtr &msg, quint32 requestSequence)
{
    // Held until the operation counts as waiting, so that no resend of the message starts in between, and let
    // go before its request leaves, so that whoever hears of its answer may act on the message again.
    const ClaimSet::Claim hold = msg->msgID() == 0 ? ClaimSet::Claim() : m_hold(msg->localID());
    if (!hold) {
        qCWarning(lcMessaging) << nameOf(kind)
                               << "refused, the message is not delivered yet, localID:" << msg->localID();
        return false;
    }
    add(kind, msg, requestSequence);
    return true;
}

void MessageOperations::add(Kind kind, const ChatMsgPtr &msg, quint32 requestSequence)
{
    const quint64 localId = msg->localID();
    const std::lock_guard lock(m_mutex);
    for (GivenUp &earlier : m_givenUp)
        earlier.isSuperseded = earlier.isSuperseded || earlier.localId == localId;
    m_waiting.push_back({kind, msg, requestSequence, IxoTime::getDateTime().toMSecsSinceEpoch()});

    // One leaves at most, and only those after it are younger. A notice pin's late answer finds nothing to
    // do, and would only take the answer to another operation.
    if (m_waiting.size() > m_bound.most() && m_waiting.front().kind != Kind::PinNotice) {
        const ChatMsg &leaving = *m_waiting.front().msg;
        const bool isSuperseded =
            std::any_of(m_waiting.begin() + 1, m_waiting.end(),
                        [&](const Operation &later) { return later.msg->localID() == leaving.localID(); });
        m_givenUp.push_back({m_waiting.front().kind, leaving.clusterID(), leaving.localID(), leaving.msgID(),
                             m_waiting.front().requestSequence, isSuperseded});
    }
    m_bound.trim(m_waiting);
    m_givenUpBound.trim(m_givenUp);
}

std::optional<MessageOperations::Operation>
MessageOperations::takeFirst(const std::function<bool(const Operation &)> &matches)
{
    const std::lock_guard lock(m_mutex);
    const auto match = std::find_if(m_waiting.begin(), m_waiting.end(), matches);
    if (match == m_waiting.end())
        return std::nullopt;
    Operation taken = std::move(*match);
    m_waiting.erase(match);
    return taken;
}

namespace {

/// Whether \a ack answers the request with \a requestSequence on the message with \a localId. An answer
/// carries the sequence of its request; a request that the engine did not send itself (a pin, which the
/// contacts engine sends), or an answer without its request's sequence, is known only by the message.
bool isAnswer(const GroupChatRecvAckResponse &ack, quint32 requestSequence, quint64 localId)
{
    if (requestSequence != 0 && ack.GetSequence() != 0)
        return requestSequence == ack.GetSequence();
    return localId == ack.GetChatSequence();
}

/// The first entry that \a ack answers by its own request's sequence, whatever else waits, else the first
/// that \a byMessage takes for it.
template <typename Entries, typename ByMessage>
typename Entries::iterator findAnswered(Entries &entries, const GroupChatRecvAckResponse &ack,
                                        ByMessage byMessage)
{
    const auto bySequence = std::find_if(entries.begin(), entries.end(), [&](const auto &entry) {
        return ack.GetSequence() != 0 && entry.requestSequence == ack.GetSequence();
    });
    if (bySequence != entries.end())
        return bySequence;
    return std::find_if(entries.begin(), entries.end(), byMessage);
}

} // namespace

/// All operations on a message share its local id; those that the engine sent are told apart by their
/// request's sequence. The others are answered in order, but one whose answer was lost must not take the
/// answer to a later one. A notice pin is answered by a response of its own, never under the local id.
std::optional<MessageOperations::Operation>
MessageOperations::takeAnswered(const GroupChatRecvAckResponse &ack)
{
    const qint64 overdue = IxoTime::getDateTime().toMSecsSinceEpoch() - intervals().sendTimeout.count();
    const auto isForAck = [&](const Operation &operation) {
        return isAnswer(ack, operation.requestSequence, operation.msg->localID())
               && operation.kind != Kind::PinNotice;
    };
    const auto isAwaited = [&](const Operation &operation) {
        return isForAck(operation) && operation.requestedAt > overdue;
    };

    const std::lock_guard lock(m_mutex);
    auto match = findAnswered(m_waiting, ack, isAwaited);
    if (match == m_waiting.end())
        match = std::find_if(m_waiting.begin(), m_waiting.end(), isForAck);
    if (match == m_waiting.end())
        return std::nullopt;
    Operation taken = std::move(*match);
    m_waiting.erase(match);
    return taken;
}

/// The server answers in order, so the oldest one of the message is answered first.
std::optional<MessageOperations::GivenUp> MessageOperations::takeGivenUp(const GroupChatRecvAckResponse &ack)
{
    const ClusterID id = clusterOf(ack);
    const std::lock_guard lock(m_mutex);
    const auto match = findAnswered(m_givenUp, ack, [&](const GivenUp &givenUp) {
        return isAnswer(ack, givenUp.requestSequence, givenUp.localId) && givenUp.cluster == id;
    });
    if (match == m_givenUp.end())
        return std::nullopt;
    const GivenUp taken = *match;
    m_givenUp.erase(match);
    return taken;
}

void MessageOperations::requestNoticePin(const ChatMsg &msg)
{
    const ClusterID id = msg.clusterID();
    OperateChatOnTop(id.id(), quint16(id.type()), msg.msgID(), 0).send();
}

void MessageOperations::completeRecall(const ChatMsgPtr &msg, const GroupChatRecvAckResponse &ack)
{
    msg->setIsUndone(true);
    m_publisher.announceUpdate(m_store.updateUndoneChatMsg(msg));
    qCInfo(lcMessaging) << "send undoChatMsg signal, localID:" << msg->localID();
    Q_EMIT m_engine.undoChatMsg(msg);
    m_store.saveChatMsg(makeTip(ChatMsgType::RecallTip, ack, CoreEngine::instance()->getCurrentUid()));
}

void MessageOperations::completeHideShow(const ChatMsgPtr &msg, bool isVisible,
                                         const GroupChatRecvAckResponse &ack)
{
    const quint64 ownUid = CoreEngine::instance()->getCurrentUid();
    if (isVisible) {
        msg->recover();
        m_publisher.announceUpdate(m_store.updateRecoveredChatMsg(msg));
        Q_EMIT m_engine.recoverChatMsg(msg);
    } else {
        msg->shielding(ownUid, ack.GetTimestamp(), QString());
        m_publisher.announceUpdate(m_store.updateShieldedChatMsg(msg));
        Q_EMIT m_engine.shieldingChatMsg(msg);
    }
    m_store.saveChatMsg(makeTip(ChatMsgType::HideShowTip, ack, ownUid));
}

void MessageOperations::processMessageToTopAck(const ChatMsgPtr &msg, bool isTop,
                                               const GroupChatRecvAckResponse &ack)
{
    const ClusterID id = clusterOf(ack);
    const quint64 pinnedId = msg->msgID();
    msg->setMessageTop(isTop);
    Q_EMIT m_engine.messageToTopChatMsg(msg, isTop);
    if (!isTop)
        ContactsEngine::instance()->clearTopMessage(id, pinnedId);

    const quint64 ownUid = CoreEngine::instance()->getCurrentUid();
    const quint8 operation = isTop ? PinOperation::Pin : PinOperation::Unpin;
    const ChatMsgPtr tip = makePinTip(ack, ownUid, pinnedId, operation);
    m_store.saveChatMsg(tip);
    m_publisher.announceUpdate(m_store.messageToTopChatMsg(id, pinnedId, operation, QString(), tip));
    m_publisher.emitReceiveChatMsgSignal(tip, false);

    std::vector<ChatMsgPtr> pinned;
    m_engine.queryChatMsgs(id, pinned, pinnedId, pinnedId);
    if (!pinned.empty())
        Q_EMIT m_engine.updateMessageToTopAck(tip, pinned.front());
}

void sendCancelRequest(const CancelChatInGroup &request)
{
    qCInfo(lcMessaging) << "requestCancelChatMsg, groudId:" << request.clusterId
                        << ", msgID:" << request.targetMsgId << ",sequence:" << request.chatSequence
                        << ",timeLimit:" << request.timeLimit;
    request.send();
}

void requestCancelChatMsg(const ClusterID &id, quint64 msgId, quint64 sequence, quint32 timeLimit)
{
    sendCancelRequest(CancelChatInGroup(id.id(), quint16(id.type()), msgId, sequence, 0, nullptr, timeLimit));
}

void requestModifyChatMsg(const ChatMsg &msg)
{
    const ClusterID id = msg.clusterID();
    ModifyChatAppendixInGroup(id.id(), quint16(id.type()), msg.msgID(), quint16(msg.type()),
                              msg.toSvrJsonString().toStdString(), 0, nullptr,
                              msg.makePushContent().toStdString(), msg.localID(), 0, nullptr)
        .send();
}

} // namespace IxoChatEngine
