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

MessageOperations::MessageOperations(ChatEngine &engine, DataStore &store, MessagePublisher &publisher)
    : m_engine(engine),
      m_store(store),
      m_publisher(publisher)
{
}

void MessageOperations::cancelChatMsg(const ChatMsgPtr &msg)
{
    qCInfo(lcMessaging) << "ChatEngine start cancelChatMsg, msgId:" << msg->msgID()
                        << ",localId:" << msg->localID() << ",content:" << msg->content();
    add(Kind::Recall, msg);
}

void MessageOperations::showHideChatMsg(const ChatMsgPtr &msg, bool isVisible)
{
    const ClusterID id = msg->clusterID();
    add(isVisible ? Kind::Show : Kind::Hide, msg);
    ChatHideShow(id.id(), quint16(id.type()), msg->msgID(),
                 isVisible ? HideShowOperation::Show : HideShowOperation::Hide, {}, msg->localID(), 0,
                 nullptr)
        .send();
}

void MessageOperations::setMessageToTop(const ChatMsgPtr &msg, bool isTop)
{
    add(isTop ? Kind::Pin : Kind::Unpin, msg);
    if (isTop)
        ContactsEngine::instance()->requestTopMessage(msg->clusterID(), msg->msgID(), msg->localID());
    else
        ContactsEngine::instance()->requestCancelTopMessage(msg->clusterID(), msg->msgID(), msg->localID());
}

void MessageOperations::operateNoticeOnTop(const ChatMsgPtr &msg)
{
    const ClusterID id = msg->clusterID();
    add(Kind::PinNotice, msg);
    OperateChatOnTop(id.id(), quint16(id.type()), msg->msgID(), 0).send();
}

bool MessageOperations::complete(const GroupChatRecvAckResponse &ack)
{
    const std::optional<Operation> operation = takeAnswered(ack.GetChatSequence());
    if (!operation)
        return false;

    switch (operation->kind) {
    case Kind::Recall:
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

bool MessageOperations::abandon(quint64 localId)
{
    return takeAnswered(localId).has_value();
}

void MessageOperations::onOperateNoticeOnTopResponse(const OperateChatOnTop::Response &response)
{
    const std::optional<Operation> pin = takeFirst([&](const Operation &operation) {
        return operation.kind == Kind::PinNotice && operation.msg->msgID() == response.GetSetMsgID();
    });
    if (isFault(response) || !pin)
        return;
    pin->msg->setMessageTop(true);
    Q_EMIT m_engine.messageToTopChatMsg(pin->msg, true);
}

void MessageOperations::add(Kind kind, const ChatMsgPtr &msg)
{
    const std::lock_guard lock(m_mutex);
    m_waiting.push_back({kind, msg, IxoTime::getMSecsSinceEpoch()});
    m_bound.trim(m_waiting);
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

/// All operations on a message share its local id, and the server answers them in order. One whose answer was
/// lost, or comes as a response of its own, must not take the answer to a later one.
std::optional<MessageOperations::Operation> MessageOperations::takeAnswered(quint64 localId)
{
    const qint64 overdue = IxoTime::getMSecsSinceEpoch() - intervals().sendTimeout.count();
    const auto isForMessage = [&](const Operation &operation) { return operation.msg->localID() == localId; };
    const auto isAwaited = [&](const Operation &operation) {
        return isForMessage(operation) && operation.kind != Kind::PinNotice
               && operation.requestedAt > overdue;
    };

    std::optional<Operation> awaited = takeFirst(isAwaited);
    return awaited ? awaited : takeFirst(isForMessage);
}

void MessageOperations::completeRecall(const ChatMsgPtr &msg, const GroupChatRecvAckResponse &ack)
{
    qCInfo(lcMessaging) << "find it in vecUndoMsg, localID:" << msg->localID();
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

void requestCancelChatMsg(const ClusterID &id, quint64 msgId, quint64 sequence, quint32 timeLimit)
{
    qCInfo(lcMessaging) << "requestCancelChatMsg, groudId:" << id.id() << ", msgID:" << msgId
                        << ",sequence:" << sequence << ",timeLimit:" << timeLimit;
    CancelChatInGroup(id.id(), quint16(id.type()), msgId, sequence, 0, nullptr, timeLimit).send();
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
