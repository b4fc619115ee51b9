#include "inclass/InClassTranslator.h"

#include "IxoChatEngine/ChatInClassEngine.h"
#include "inclass/ChatInClassMessageStore.h"
#include "platform/base/WebProxyError.h"
#include "platform/webproxy/IxoNetworkRequestUtil.h"

namespace IxoChatEngine {

InClassTranslator::InClassTranslator(ChatInClassEngine &engine, ChatInClassMessageStore &store)
    : m_engine(engine),
      m_store(store)
{
}

void InClassTranslator::translate(quint64 id, const QString &text, const QString &from, const QString &to)
{
    Q_EMIT m_engine.updateTranslateInClass(id, ChatMessageTranslateState::Translating, QString());
    IxoNetworkRequestUtil::requestTranslate(
        &m_engine, text, from, to,
        [this, id](const QString &dest, int networkError, int errorNo, const QString &) {
            onTranslateFinished(id, dest, networkError, errorNo);
        });
}

void InClassTranslator::setStatus(quint64 id, ChatInClassMessage::TranslateStatus status)
{
    m_store.setTranslateStatus(id, status);
    Q_EMIT m_engine.updateTranslateStatusInClass(id, status);
}

void InClassTranslator::onTranslateFinished(quint64 id, const QString &dest, int networkError, int errorNo)
{
    if (networkError == 0 && errorNo == IxoNetworkRequestUtil::translateSuccess) {
        m_store.setTranslate(id, dest);
        Q_EMIT m_engine.updateTranslateInClass(id, ChatMessageTranslateState::Translated, dest);
    } else {
        Q_EMIT m_engine.updateTranslateInClass(id, ChatMessageTranslateState::Failed,
                                               WebProxyError::convertTranslateError(networkError, errorNo));
    }
}

} // namespace IxoChatEngine
