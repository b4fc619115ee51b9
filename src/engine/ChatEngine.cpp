/*
 * Holds the state of the shared ChatEngine and tells the singleton helper how to make, start and
 * stop it. The object made is a ChatEngineImpl, so callers work through the base class while
 * start() and stop() are reached by a cast. The constructor makes the signals' argument types
 * known to Qt before anyone can connect to the new engine, since queued delivery between threads
 * depends on that. instance() and release() share three statics: the instance, its thread and a
 * lock.
 */
#include "IxoChatEngine/ChatEngine.h"

#include "engine/ChatEngineImpl.h"
#include "support/MetaTypes.h"
#include "support/ThreadedSingleton.h"

using IxoChatEngine::ChatEngineImpl;

namespace IxoEngine {

namespace {

using EngineSingleton = IxoChatEngine::ThreadedSingleton<ChatEngine>;

using IxoChatEngine::registerServerMessage;
using IxoChatEngine::registerSignalType;

// Qt copies the arguments of a queued call by their registered type, and drops the call with a
// warning when it doesn't know one. A new argument type in a signal, or in a slot that is invoked
// by name, therefore needs a line here.
void registerSignalTypes()
{
    // Two spellings are given, because a signature carries the type's name as the declaration
    // writes it, with or without the namespace, and a lookup by name sees different text.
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
    // No space follows the comma, since Qt strips it when it normalises a signature.
    registerSignalType<QList<QPair<ContactsID, QString>>>("QList<QPair<ContactsID,QString> >",
                                                          "QList<QPair<IxoEngine::ContactsID,QString> >");
    registerSignalType<ChatMessage>("ChatMessage", "IxoEngine::ChatMessage");
    registerSignalType<std::vector<ChatMessage>>("std::vector<ChatMessage>",
                                                 "std::vector<IxoEngine::ChatMessage>");
    registerSignalType<ChatMessageTranslateState>("ChatMessageTranslateState",
                                                  "IxoEngine::ChatMessageTranslateState");
    registerSignalType<ChatMessage::TranslateDisplayStatus>("ChatMessage::TranslateDisplayStatus",
                                                            "IxoEngine::ChatMessage::TranslateDisplayStatus");
    // Slot arguments, so that a host can invoke those slots queued by name.
    registerSignalType<VelistoFileType>("VelistoFileType", "IxoEngine::VelistoFileType");
    registerSignalType<ChatMsg::TranslateDisplayStatus>("ChatMsg::TranslateDisplayStatus",
                                                        "IxoEngine::ChatMsg::TranslateDisplayStatus");
    // Neither name involves the engine's namespace, so one spelling is enough.
    qRegisterMetaType<std::vector<quint64>>("std::vector<quint64>");
    qRegisterMetaType<std::string>("std::string");

    registerServerMessage<RichTextChatMsg::Response>("RichTextChatMsg::Response");
    registerServerMessage<ChatInGroup::Response>("ChatInGroup::Response");
    registerServerMessage<ChatEmoteInGroup::Response>("ChatEmoteInGroup::Response");
    registerServerMessage<ChatHideShow::Response>("ChatHideShow::Response");
    registerServerMessage<SensitiveWarningChatMsgInform>("SensitiveWarningChatMsgInform");
    registerServerMessage<GroupUserCfgChangedInform>("GroupUserCfgChangedInform");
    registerServerMessage<SensitiveChatHideShow::Response>("SensitiveChatHideShow::Response");
    registerServerMessage<GetBatchSpecificChatMessage::Response>("GetBatchSpecificChatMessage::Response");
    registerServerMessage<GroupChatRecvAckResponse>("GroupChatRecvAckResponse");
    registerServerMessage<EventChatInGroupResponse>("EventChatInGroupResponse");
    registerServerMessage<GetForwardChatInGroup::Response>("GetForwardChatInGroup::Response");
    registerServerMessage<GetBackwardChatInGroup::Response>("GetBackwardChatInGroup::Response");
    registerServerMessage<CancelChatInGroup::Response>("CancelChatInGroup::Response");
    registerServerMessage<ModifyChatAppendixInGroup::Response>("ModifyChatAppendixInGroup::Response");
    registerServerMessage<SetGroupGlobalSetting::Response>("SetGroupGlobalSetting::Response");
    registerServerMessage<GetGroupATMsgIDList::Response>("GetGroupATMsgIDList::Response");
    registerServerMessage<SetGroupMemberSilence::Response>("SetGroupMemberSilence::Response");
    registerServerMessage<SetChatOnTop::Response>("SetChatOnTop::Response");
    registerServerMessage<OperateChatOnTop::Response>("OperateChatOnTop::Response");
    registerServerMessage<SetGroupNotice::Response>("SetGroupNotice::Response");
    registerServerMessage<SetGroupMsgPersonalReadCursor::Response>("SetGroupMsgPersonalReadCursor::Response");
}

} // namespace

// The helper object in instance() and release() is a temporary; what must outlast a call is kept
// in these three.
QThread *ChatEngine::m_pThread = nullptr;
std::atomic<ChatEngine *> ChatEngine::m_pInstance = nullptr;
QReadWriteLock ChatEngine::m_lock;

ChatEngine::ChatEngine(QObject *parent) : QObject(parent)
{
    registerSignalTypes();
    // The thread is null when an engine is built before one has been set; then no connection is
    // made here.
    if (m_pThread)
        connect(m_pThread, &QThread::finished, this, &ChatEngine::threadFinished);
}

ChatEngine::~ChatEngine() = default;

ChatEngine *ChatEngine::instance()
{
    // The casts here and in release() are unchecked and hold only because this factory makes a
    // ChatEngineImpl: whoever changes the type made must change both.
    return EngineSingleton{m_pInstance, m_pThread, m_lock}.instance(
        "QThread-ChatEngineImpl", [] { return new ChatEngineImpl; },
        [](ChatEngine &engine) { static_cast<ChatEngineImpl &>(engine).start(); });
}

void ChatEngine::release()
{
    // Must name the same three statics as instance(), or it would act on another engine.
    EngineSingleton{m_pInstance, m_pThread, m_lock}.release(
        [](ChatEngine &engine) { static_cast<ChatEngineImpl &>(engine).stop(); });
}

} // namespace IxoEngine
