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

void InClassTranslator::announce(quint64 id)
{
    Q_EMIT m_engine.updateTranslateInClass(id, ChatMessageTranslateState::Translating, QString());
}

void InClassTranslator::request(const QString &text, const QString &from, const QString &to, Reply onReply)
{
    IxoNetworkRequestUtil::requestTranslate(&m_engine, text, from, to, std::move(onReply));
}

void InClassTranslator::finish(quint64 id, const QString &dest, int networkError, int errorNo)
{
    if (networkError == 0 && errorNo == IxoNetworkRequestUtil::translateSuccess) {
        m_store.setTranslate(id, dest);
        Q_EMIT m_engine.updateTranslateInClass(id, ChatMessageTranslateState::Translated, dest);
    } else {
        Q_EMIT m_engine.updateTranslateInClass(id, ChatMessageTranslateState::Failed,
                                               WebProxyError::convertTranslateError(networkError, errorNo));
    }
}

void InClassTranslator::setStatus(quint64 id, ChatInClassMessage::TranslateStatus status)
{
    m_store.setTranslateStatus(id, status);
    Q_EMIT m_engine.updateTranslateStatusInClass(id, status);
}

} // namespace IxoChatEngine
