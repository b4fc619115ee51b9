#include "IxoChatEngine/ChatInClassEngine.h"

#include "inclass/ChatInClassEngineImpl.h"
#include "support/ThreadedSingleton.h"

namespace IxoEngine {

namespace {

using IxoChatEngine::ChatInClassEngineImpl;
using InClassSingleton = IxoChatEngine::ThreadedSingleton<ChatInClassEngine>;

/// \a pattern has "%1" wherever the namespace may stand.
template <typename T>
void registerInClassType(const char *pattern)
{
    for (const QString &prefix : {QString(), QStringLiteral("IxoEngine::")})
        qRegisterMetaType<T>(QLatin1String(pattern).arg(prefix).toLatin1().constData());
}

void registerInClassTypes()
{
    registerInClassType<ContactsInClassID>("%1ContactsInClassID");
    registerInClassType<QList<ContactsInClassID>>("QList<%1ContactsInClassID>");
    registerInClassType<IxoChatEngine::NamedClasses>("QList<QPair<%1ContactsInClassID,QString>>");
    registerInClassType<ChatInClassMessagePtr>("%1ChatInClassMessagePtr");
    registerInClassType<QList<ChatInClassMessagePtr>>("QList<%1ChatInClassMessagePtr>");
    registerInClassType<std::vector<ChatInClassMessagePtr>>("std::vector<%1ChatInClassMessagePtr>");
    registerInClassType<ChatInClassMessage::SendStatus>("%1ChatInClassMessage::SendStatus");
    registerInClassType<ChatInClassMessage::TranslateStatus>("%1ChatInClassMessage::TranslateStatus");
    registerInClassType<ChatMessageTranslateState>("%1ChatMessageTranslateState");
    qRegisterMetaType<QList<quint64>>("QList<quint64>");
    qRegisterMetaType<QVector<quint64>>("QVector<quint64>");
    qRegisterMetaType<std::string>("std::string");
}

} // namespace

std::atomic<ChatInClassEngine *> ChatInClassEngine::m_pInstance = nullptr;
QThread *ChatInClassEngine::m_pThread = nullptr;
QReadWriteLock ChatInClassEngine::m_lock;

ChatInClassEngine::ChatInClassEngine(QObject *parent) : QObject(parent)
{
    registerInClassTypes();
    if (m_pThread)
        connect(m_pThread, &QThread::finished, this, &ChatInClassEngine::threadFinished);
}

ChatInClassEngine::~ChatInClassEngine() = default;

ChatInClassEngine *ChatInClassEngine::instance()
{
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
