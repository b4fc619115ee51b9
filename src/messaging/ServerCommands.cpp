#include "messaging/ServerCommands.h"

#include "IxoChatEngine/ChatEngine.h"
#include "IxoChatEngine/SensitiveChatManager.h"
#include "messaging/MessagePublisher.h"
#include "messaging/ServerMessages.h"
#include "store/DataStore.h"
#include "store/HeldCommands.h"
#include "support/Logging.h"

namespace IxoChatEngine {

namespace {

template <typename Command>
bool checkHideShowOperation(const Command &command)
{
    const quint8 operation = command.GetOperation();
    if (operation == HideShowOperation::Hide || operation == HideShowOperation::Show)
        return true;
    qCInfo(lcMessaging) << "unknow operation:" << operation;
    return false;
}

} // namespace

ServerCommands::ServerCommands(ChatEngine &engine, DataStore &store, MessagePublisher &publisher,
                               HeldCommands &held)
    : m_engine(engine),
      m_store(store),
      m_publisher(publisher),
      m_held(held)
{
}

void ServerCommands::onCancelChatInGroup(const CancelChatInGroup::Response &command)
{
    if (isFault(command))
        return;
    const ClusterID id = clusterOf(command);
    const quint64 targetId = command.GetTargetMsgID();
    qCInfo(lcMessaging) << "recv a recall msg command, cluster id:" << id.id() << "TargetMsgID:" << targetId;

    ChatMsgPtr target;
    m_publisher.announceUpdate(m_store.undoChatMsg(id, targetId, target));
    if (target) {
        Q_EMIT m_engine.undoChatMsg(target);
        qCInfo(lcMessaging) << "recall msg, id:" << target->msgID() << target->localID() << target->isUndone()
                            << "content:" << target->content();
    } else {
        qCInfo(lcMessaging) << "recall msg, cluster id:" << id.id() << "TargetMsgID:" << targetId;
        m_held.holdRecall({id, targetId});
    }
    SensitiveChatManager::instance().removeSensitiveMsg(id, targetId);
    m_store.saveChatMsg(makeTip(ChatMsgType::RecallTip, command, 0));
}

void ServerCommands::onHideShowChatInGroup(const ChatHideShow::Response &command)
{
    if (isFault(command))
        return;
    const ClusterID id = clusterOf(command);
    const quint64 targetId = command.GetTargetMsgID();
    qCInfo(lcMessaging) << "recv a hide msg command, cluster id" << id.id() << "TargetMsgID:" << targetId;
    if (!checkHideShowOperation(command))
        return;

    if (const ChatMsgPtr target = hideOrShow(command, Reason::Moderation)) {
        qCInfo(lcMessaging) << (command.GetOperation() == HideShowOperation::Hide
                                    ? "shieldingChatMsg msg, id:"
                                    : "recoverChatMsg msg, id:")
                            << target->msgID() << "content:" << target->content();
    } else {
        qCInfo(lcMessaging) << "hide msg, cluster id:" << id.id() << "TargetMsgID:" << targetId;
    }
    SensitiveChatManager::instance().removeSensitiveMsg(id, targetId);
    m_store.saveChatMsg(makeTip(ChatMsgType::HideShowTip, command, command.GetSourceUID()));
}

void ServerCommands::onHideShowSensitiveChatInGroup(const SensitiveChatHideShow::Response &command)
{
    if (isFault(command) || !checkHideShowOperation(command))
        return;
    hideOrShow(command, Reason::SensitiveContent);
    m_store.saveChatMsg(makeTip(ChatMsgType::SensitiveHideShowTip, command, command.GetSourceUID()));
}

void ServerCommands::onResponseSetChatOnTop(const SetChatOnTop::Response &command)
{
    if (command.GetResponseCode() != ResponseCode::Success)
        return;
    const ChatMsgPtr tip =
        makePinTip(command, command.GetSourceUID(), command.GetTargetMsgID(), command.GetOperation());
    m_publisher.announce(m_publisher.store(tip));
    m_publisher.noticeUnlessMuted(tip);
    m_publisher.emitReceiveChatMsgSignal(tip, false);
}

void ServerCommands::onMessageOnToped(const ClusterID &id, quint64 messageId, bool operateTop)
{
    std::vector<ChatMsgPtr> stored;
    m_engine.queryChatMsgs(id, stored, messageId, messageId);
    if (stored.empty())
        fetchMessage(id, messageId);
    else if (!stored.front()->isIgnore())
        Q_EMIT m_engine.messageToTopChatMsg(stored.front(), operateTop);
}

template <typename Command>
ChatMsgPtr ServerCommands::hideOrShow(const Command &command, Reason reason)
{
    const ClusterID id = clusterOf(command);
    const quint64 targetId = command.GetTargetMsgID();
    const HeldHideShowCmd change{command.GetOperation(),
                                 id,
                                 targetId,
                                 command.GetSourceUID(),
                                 command.GetTimestamp(),
                                 QString::fromStdString(command.GetOption())};
    const bool isShow = change.op == HideShowOperation::Show;
    const auto hide =
        reason == Reason::Moderation ? &DataStore::shieldingChatMsg : &DataStore::shieldingSensitiveChatMsg;

    ChatMsgPtr target;
    const SessionPtr session =
        isShow ? m_store.recoverChatMsg(id, targetId, target)
               : (m_store.*hide)(id, targetId, change.operatorUid, change.timestamp, change.option, target);
    if (isShow && !target)
        fetchMessage(id, targetId);
    m_publisher.announceUpdate(session);

    if (target && isShow)
        Q_EMIT m_engine.recoverChatMsg(target);
    else if (target)
        Q_EMIT m_engine.shieldingChatMsg(target);
    else if (reason == Reason::Moderation)
        m_held.holdHideShow(change);
    else
        m_held.holdSensitiveHideShow(change);
    return target;
}

void ServerCommands::fetchMessage(const ClusterID &id, quint64 msgId)
{
    m_engine.requestChatMsg(id, msgId, 1, true, true);
}

} // namespace IxoChatEngine
