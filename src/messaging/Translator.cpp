#include "messaging/Translator.h"

#include "platform/webproxy/IxoNetworkRequestUtil.h"
#include "store/DataStore.h"
#include "support/LifetimeGuard.h"

namespace IxoChatEngine {

Translator::Translator(ChatEngine &engine, DataStore &store, const LifetimeGuard &guard)
    : m_engine(engine),
      m_store(store),
      m_guard(guard)
{
}

void Translator::announce(const ChatMsgPtr &msg)
{
    Q_EMIT m_engine.updateTranslate(msg, TranslateState::Translating, QString());
}

void Translator::announceInClass(quint64 id)
{
    Q_EMIT m_engine.updateTranslateInClass(id, ChatMessageTranslateState::Translating, QString());
}

void Translator::startTranslateRequest(const QString &src, const QVariant &data, const QString &text,
                                       const QString &from, const QString &to, Finished finished)
{
    IxoNetworkRequestUtil::requestTranslate(
        &m_engine, text, from, to,
        m_guard.guarded([src, data, finished = std::move(finished)](const QString &dest, int networkError,
                                                                    int errorNo, const QString &errorString) {
            finished(src, data, dest, networkError, errorNo, errorString);
        }));
}

void Translator::finish(const QString &src, const QVariant &data, const QString &dest, int networkError,
                        int errorNo)
{
    const TranslationOutcome outcome = translationOutcome(dest, networkError, errorNo);

    // The in-class engine keeps the text of its own messages; this one only reports.
    if (src == InClassTranslationSource) {
        using State = ChatMessageTranslateState;
        Q_EMIT m_engine.updateTranslateInClass(
            data.toULongLong(), outcome.translated ? State::Translated : State::Failed, outcome.text);
        return;
    }

    const auto msg = data.value<ChatMsgPtr>();
    if (src != ChatSource || !msg)
        return;
    if (outcome.translated) {
        // Only the translation: the copy that the client handed in may be older than the stored message.
        const auto translate = [text = outcome.text](ChatMsg &translated) {
            translated.setTranslated(text);
            translated.encodeToExtra(ExtraKey::TranslateStatus,
                                     int(ChatMsg::TranslateDisplayStatus::Translation));
        };
        translate(*msg);
        m_store.changeStoredChatMsg(*msg, translate);
    }
    Q_EMIT m_engine.updateTranslate(
        msg, outcome.translated ? TranslateState::Translated : TranslateState::Failed, outcome.text);
}

void Translator::setTranslateMessageDisplayStatus(const ChatMsgPtr &msg,
                                                  ChatMsg::TranslateDisplayStatus status)
{
    msg->encodeToExtra(ExtraKey::TranslateStatus, int(status));
    if (m_store.updateChatMsgExtra(msg->clusterID(), msg->localID(), ExtraKey::TranslateStatus, int(status)))
        Q_EMIT m_engine.updateTranslateDisplayStatus(msg);
}

void Translator::setTranslateMessageDisplayStatusInClass(quint64 id,
                                                         ChatMessage::TranslateDisplayStatus status)
{
    m_store.inClass().updateTranslateDisplayStatusInClass(id, status);
    Q_EMIT m_engine.updateTranslateDisplayStatusInClass(id, status);
}

} // namespace IxoChatEngine
