#include "inclass/InClassTranslator.h"

#include "IxoChatEngine/ChatInClassEngine.h"
#include "inclass/ChatInClassMessageStore.h"
#include "platform/webproxy/IxoNetworkRequestUtil.h"
#include "support/LifetimeGuard.h"
#include "transfer/Translation.h"

namespace IxoChatEngine {

InClassTranslator::InClassTranslator(ChatInClassEngine &engine, const LifetimeGuard &guard,
                                     ChatInClassMessageStore &store)
    : m_engine(engine),
      m_guard(guard),
      m_store(store)
{
}

void InClassTranslator::announce(quint64 id)
{
    Q_EMIT m_engine.updateTranslateInClass(id, ChatMessageTranslateState::Translating, QString());
}

void InClassTranslator::request(const QString &text, const QString &from, const QString &to, Reply onReply)
{
    IxoNetworkRequestUtil::requestTranslate(&m_engine, text, from, to, m_guard.guarded(std::move(onReply)));
}

void InClassTranslator::finish(quint64 id, const QString &dest, int networkError, int errorNo)
{
    const TranslationOutcome outcome = translationOutcome(dest, networkError, errorNo);
    if (outcome.translated)
        m_store.setTranslate(id, outcome.text);
    Q_EMIT m_engine.updateTranslateInClass(
        id, outcome.translated ? ChatMessageTranslateState::Translated : ChatMessageTranslateState::Failed,
        outcome.text);
}

void InClassTranslator::setStatus(quint64 id, ChatInClassMessage::TranslateStatus status)
{
    m_store.setTranslateStatus(id, status);
    Q_EMIT m_engine.updateTranslateStatusInClass(id, status);
}

} // namespace IxoChatEngine
