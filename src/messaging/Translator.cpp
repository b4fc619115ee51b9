#include "messaging/Translator.h"

#include "platform/base/WebProxyError.h"
#include "platform/webproxy/IxoNetworkRequestUtil.h"
#include "store/DataStore.h"

namespace IxoChatEngine {

Translator::Translator(ChatEngine &engine, DataStore &store) : m_engine(engine), m_store(store) {}

void Translator::translateMessage(const ChatMsgPtr &msg, const QString &text, const QString &from,
                                  const QString &to)
{
    Q_EMIT m_engine.updateTranslate(msg, TranslateState::Translating, QString());
    startTranslateRequest(text, from, to, [this, msg](bool isTranslated, const QString &result) {
        if (msg)
            onTranslateFinished(msg, isTranslated, result);
    });
}

void Translator::setTranslateMessageDisplayStatus(const ChatMsgPtr &msg,
                                                  ChatMsg::TranslateDisplayStatus status)
{
    msg->encodeToExtra(ExtraKey::TranslateStatus, int(status));
    if (m_store.updateChatMsgExtra(msg))
        Q_EMIT m_engine.updateTranslateDisplayStatus(msg);
}

void Translator::translateMessageInClass(quint64 id, const QString &text, const QString &from,
                                         const QString &to)
{
    using State = ChatMessageTranslateState;

    Q_EMIT m_engine.updateTranslateInClass(id, State::Translating, QString());
    startTranslateRequest(text, from, to, [this, id](bool isTranslated, const QString &result) {
        Q_EMIT m_engine.updateTranslateInClass(id, isTranslated ? State::Translated : State::Failed, result);
    });
}

void Translator::setTranslateMessageDisplayStatusInClass(quint64 id,
                                                         ChatMessage::TranslateDisplayStatus status)
{
    m_store.inClass().updateTranslateDisplayStatusInClass(id, status);
    Q_EMIT m_engine.updateTranslateDisplayStatusInClass(id, status);
}

void Translator::startTranslateRequest(const QString &text, const QString &from, const QString &to,
                                       Finished finished)
{
    IxoNetworkRequestUtil::requestTranslate(
        &m_engine, text, from, to,
        [finished = std::move(finished)](const QString &dest, int networkError, int errorNo,
                                         const QString &) {
            if (networkError == 0 && errorNo == IxoNetworkRequestUtil::translateSuccess)
                finished(true, dest);
            else
                finished(false, WebProxyError::convertTranslateError(networkError, errorNo));
        });
}

void Translator::onTranslateFinished(const ChatMsgPtr &msg, bool isTranslated, const QString &result)
{
    if (isTranslated) {
        msg->setTranslated(result);
        msg->encodeToExtra(ExtraKey::TranslateStatus, int(ChatMsg::TranslateDisplayStatus::Translation));
        m_store.updateChatMsgExtra(msg);
    }
    Q_EMIT m_engine.updateTranslate(msg, isTranslated ? TranslateState::Translated : TranslateState::Failed,
                                    result);
}

} // namespace IxoChatEngine
