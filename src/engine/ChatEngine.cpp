#include "IxoChatEngine/ChatEngine.h"

#include "engine/ChatEngineImpl.h"
#include "support/MetaTypes.h"
#include "support/ThreadedSingleton.h"

using IxoChatEngine::ChatEngineImpl;

namespace IxoEngine {

namespace {

using EngineSingleton = IxoChatEngine::ThreadedSingleton<ChatEngine>;

using IxoChatEngine::registerSignalType;

/// The engine's handler of server messages of class T can be invoked queued by name.
template <typename T>
void registerServerMessage(const char *name)
{
    qRegisterMetaType<std::shared_ptr<T>>(name);
}

void registerSignalTypes()
{
    registerSignalType<ClusterID>("ClusterID", "IxoEngine::ClusterID");
    registerSignalType<std::vector<ClusterID>>("std::vector<ClusterID>", "std::vector<IxoEngine::ClusterID>");
    registerSignalType<SessionPtr>("SessionPtr", "IxoEngine::SessionPtr");
    registerSignalType<Sessions>("Sessions", "IxoEngine::Sessions");
    registerSignalType<ChatMsgPtr>("ChatMsgPtr", "IxoEngine::ChatMsgPtr");
    registerSignalType<std::vector<ChatMsgPtr>>("std::vector<ChatMsgPtr>",
                                                "std::vector<IxoEngine::ChatMsgPtr>");
    registerSignalType<ChatMsgType>("ChatMsgType", "IxoEngine::ChatMsgType");
    registerSignalType<TranslateState>("TranslateState", "IxoEngine::TranslateState");
    registerSignalType<ContactsID>("ContactsID", "IxoEngine::ContactsID");
    registerSignalType<QList<QPair<ContactsID, QString>>>("QList<QPair<ContactsID,QString> >",
                                                          "QList<QPair<IxoEngine::ContactsID,QString> >");
    registerSignalType<ChatMessage>("ChatMessage", "IxoEngine::ChatMessage");
    registerSignalType<std::vector<ChatMessage>>("std::vector<ChatMessage>",
                                                 "std::vector<IxoEngine::ChatMessage>");
    registerSignalType<ChatMessageTranslateState>("ChatMessageTranslateState",
                                                  "IxoEngine::ChatMessageTranslateState");
    registerSignalType<ChatMessage::TranslateDisplayStatus>("ChatMessage::TranslateDisplayStatus",
                                                            "IxoEngine::ChatMessage::TranslateDisplayStatus");
    qRegisterMetaType<std::vector<quint64>>("std::vector<quint64>");
    qRegisterMetaType<std::string>("std::string");

    registerServerMessage<RichTextChatMsg::Response>("std::shared_ptr<RichTextChatMsg::Response>");
    registerServerMessage<ChatInGroup::Response>("std::shared_ptr<ChatInGroup::Response>");
    registerServerMessage<ChatEmoteInGroup::Response>("std::shared_ptr<ChatEmoteInGroup::Response>");
    registerServerMessage<ChatHideShow::Response>("std::shared_ptr<ChatHideShow::Response>");
    registerServerMessage<SensitiveWarningChatMsgInform>("std::shared_ptr<SensitiveWarningChatMsgInform>");
    registerServerMessage<GroupUserCfgChangedInform>("std::shared_ptr<GroupUserCfgChangedInform>");
    registerServerMessage<SensitiveChatHideShow::Response>(
        "std::shared_ptr<SensitiveChatHideShow::Response>");
    registerServerMessage<GetBatchSpecificChatMessage::Response>(
        "std::shared_ptr<GetBatchSpecificChatMessage::Response>");
    registerServerMessage<GroupChatRecvAckResponse>("std::shared_ptr<GroupChatRecvAckResponse>");
    registerServerMessage<EventChatInGroupResponse>("std::shared_ptr<EventChatInGroupResponse>");
    registerServerMessage<GetForwardChatInGroup::Response>(
        "std::shared_ptr<GetForwardChatInGroup::Response>");
    registerServerMessage<GetBackwardChatInGroup::Response>(
        "std::shared_ptr<GetBackwardChatInGroup::Response>");
    registerServerMessage<CancelChatInGroup::Response>("std::shared_ptr<CancelChatInGroup::Response>");
    registerServerMessage<ModifyChatAppendixInGroup::Response>(
        "std::shared_ptr<ModifyChatAppendixInGroup::Response>");
    registerServerMessage<SetGroupGlobalSetting::Response>(
        "std::shared_ptr<SetGroupGlobalSetting::Response>");
    registerServerMessage<GetGroupATMsgIDList::Response>("std::shared_ptr<GetGroupATMsgIDList::Response>");
    registerServerMessage<SetGroupMemberSilence::Response>(
        "std::shared_ptr<SetGroupMemberSilence::Response>");
    registerServerMessage<SetChatOnTop::Response>("std::shared_ptr<SetChatOnTop::Response>");
    registerServerMessage<OperateChatOnTop::Response>("std::shared_ptr<OperateChatOnTop::Response>");
    registerServerMessage<SetGroupNotice::Response>("std::shared_ptr<SetGroupNotice::Response>");
    registerServerMessage<SetGroupMsgPersonalReadCursor::Response>(
        "std::shared_ptr<SetGroupMsgPersonalReadCursor::Response>");
}

} // namespace

QThread *ChatEngine::m_pThread = nullptr;
std::atomic<ChatEngine *> ChatEngine::m_pInstance = nullptr;
QReadWriteLock ChatEngine::m_lock;

ChatEngine::ChatEngine(QObject *parent) : QObject(parent)
{
    registerSignalTypes();
    if (m_pThread)
        connect(m_pThread, &QThread::finished, this, &ChatEngine::threadFinished);
}

ChatEngine::~ChatEngine() = default;

ChatEngine *ChatEngine::instance()
{
    return EngineSingleton{m_pInstance, m_pThread, m_lock}.instance(
        "QThread-ChatEngineImpl", [] { return new ChatEngineImpl; },
        [](ChatEngine &engine) { static_cast<ChatEngineImpl &>(engine).start(); });
}

void ChatEngine::release()
{
    EngineSingleton{m_pInstance, m_pThread, m_lock}.release(
        [](ChatEngine &engine) { static_cast<ChatEngineImpl &>(engine).stop(); });
}

} // namespace IxoEngine
