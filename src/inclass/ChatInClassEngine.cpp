/*
 * Creates, hands out and ends the one in-class chat engine, and registers the types its signals
 * and server messages carry. instance() and release() build a short-lived InClassSingleton over
 * the same static pointer, thread and lock, which is where the lasting state is. The object made
 * is a ChatInClassEngineImpl; its base constructor registers the types, and the callbacks given to
 * the singleton start and stop it.
 */
#include "IxoChatEngine/ChatInClassEngine.h"

#include "inclass/ChatInClassEngineImpl.h"
#include "platform/serverproxy/CourseMessages.h"
#include "support/MetaTypes.h"
#include "support/ThreadedSingleton.h"

namespace IxoEngine {

namespace {

using IxoChatEngine::ChatInClassEngineImpl;
using IxoChatEngine::registerServerMessage;
using IxoChatEngine::registerSignalType;
using InClassSingleton = IxoChatEngine::ThreadedSingleton<ChatInClassEngine>;

// The types from IxoEngine are registered under two spellings, bare and qualified. Qt finds an
// argument type by the text used in a signal's declaration, so both spellings must lead to the
// same type.
void registerInClassTypes()
{
    registerSignalType<ContactsInClassID>("ContactsInClassID", "IxoEngine::ContactsInClassID");
    registerSignalType<QList<ContactsInClassID>>("QList<ContactsInClassID>",
                                                 "QList<IxoEngine::ContactsInClassID>");
    registerSignalType<IxoChatEngine::NamedClasses>("QList<QPair<ContactsInClassID,QString>>",
                                                    "QList<QPair<IxoEngine::ContactsInClassID,QString>>");
    registerSignalType<ChatInClassMessagePtr>("ChatInClassMessagePtr", "IxoEngine::ChatInClassMessagePtr");
    registerSignalType<QList<ChatInClassMessagePtr>>("QList<ChatInClassMessagePtr>",
                                                     "QList<IxoEngine::ChatInClassMessagePtr>");
    registerSignalType<std::vector<ChatInClassMessagePtr>>("std::vector<ChatInClassMessagePtr>",
                                                           "std::vector<IxoEngine::ChatInClassMessagePtr>");
    registerSignalType<ChatInClassMessage::SendStatus>("ChatInClassMessage::SendStatus",
                                                       "IxoEngine::ChatInClassMessage::SendStatus");
    registerSignalType<ChatInClassMessage::TranslateStatus>("ChatInClassMessage::TranslateStatus",
                                                            "IxoEngine::ChatInClassMessage::TranslateStatus");
    registerSignalType<ChatMessageTranslateState>("ChatMessageTranslateState",
                                                  "IxoEngine::ChatMessageTranslateState");
    qRegisterMetaType<QList<quint64>>("QList<quint64>");
    qRegisterMetaType<QVector<quint64>>("QVector<quint64>");
    qRegisterMetaType<std::string>("std::string");

    registerServerMessage<ReadableChatInClass::Response>("ReadableChatInClass::Response");
    registerServerMessage<HideRecoverChatInClass::Response>("HideRecoverChatInClass::Response");
    registerServerMessage<RecallChatInClass::Response>("RecallChatInClass::Response");
    registerServerMessage<AckChatInClassResponse>("AckChatInClassResponse");
    registerServerMessage<GetCourseClassList::Response>("GetCourseClassList::Response");
    // The nested SingleResponse is registered, not the batch response around it.
    registerServerMessage<GetBatchCourseName::Response::SingleResponse>(
        "GetBatchCourseName::Response::SingleResponse");
    registerServerMessage<JointClass>("JointClass");
}

} // namespace

// References to these three go into the singleton wrapper on every call, so both functions must
// pass the same ones.
std::atomic<ChatInClassEngine *> ChatInClassEngine::m_pInstance = nullptr;
QThread *ChatInClassEngine::m_pThread = nullptr;
QReadWriteLock ChatInClassEngine::m_lock;

ChatInClassEngine::ChatInClassEngine(QObject *parent) : QObject(parent)
{
    registerInClassTypes();
    // Without a thread there is no finished signal to forward, and Qt would reject a connection
    // from a null sender. m_pThread must therefore be set before construction for threadFinished
    // to follow it.
    if (m_pThread)
        connect(m_pThread, &QThread::finished, this, &ChatInClassEngine::threadFinished);
}

ChatInClassEngine::~ChatInClassEngine() = default;

ChatInClassEngine *ChatInClassEngine::instance()
{
    // The cast down to ChatInClassEngineImpl holds because the factory lambda creates no other
    // class; a different factory would need both callbacks changed.
    return InClassSingleton{m_pInstance, m_pThread, m_lock}.instance(
        "QThread-ChatInClassEngine", [] { return new ChatInClassEngineImpl; },
        [](ChatInClassEngine &engine) { static_cast<ChatInClassEngineImpl &>(engine).start(); });
}

void ChatInClassEngine::release()
{
    InClassSingleton{m_pInstance, m_pThread, m_lock}.release(
        [](ChatInClassEngine &engine) { static_cast<ChatInClassEngineImpl &>(engine).stop(); });
}

} // namespace IxoEngine
