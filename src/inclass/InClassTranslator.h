#pragma once

#include "inclass/InClassTypes.h"

#include <functional>

namespace IxoChatEngine {

class ChatInClassMessageStore;

/// Translates messages, which it knows by their main id, and keeps the results in the store.
class InClassTranslator
{
public:
    /// Receives the translation, the network error, the error number and the error text.
    using Reply = std::function<void(const QString &, int, int, const QString &)>;

    InClassTranslator(ChatInClassEngine &engine, ChatInClassMessageStore &store);

    /// Tells the view that the translation of message \a id has begun.
    void announce(quint64 id);
    /// \a onReply runs on the engine's thread.
    void request(const QString &text, const QString &from, const QString &to, Reply onReply);
    void finish(quint64 id, const QString &dest, int networkError, int errorNo);

    void setStatus(quint64 id, ChatInClassMessage::TranslateStatus status);

private:
    ChatInClassEngine &m_engine;
    ChatInClassMessageStore &m_store;
};

} // namespace IxoChatEngine
