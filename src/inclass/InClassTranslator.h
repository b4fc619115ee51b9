#pragma once

#include "inclass/InClassTypes.h"

namespace IxoChatEngine {

class ChatInClassMessageStore;

/// Translates messages, which it knows by their main id, and keeps the results in the store.
class InClassTranslator
{
public:
    InClassTranslator(ChatInClassEngine &engine, ChatInClassMessageStore &store);

    void translate(quint64 id, const QString &text, const QString &from, const QString &to);
    void setStatus(quint64 id, ChatInClassMessage::TranslateStatus status);

private:
    void onTranslateFinished(quint64 id, const QString &dest, int networkError, int errorNo);

    ChatInClassEngine &m_engine;
    ChatInClassMessageStore &m_store;
};

} // namespace IxoChatEngine
