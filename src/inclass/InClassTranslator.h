#pragma once

#include "inclass/InClassTypes.h"

#include <functional>

namespace IxoChatEngine {

class ChatInClassMessageStore;
class LifetimeGuard;

/// Translates messages, which it knows by their main id, and keeps the results in the store.
class InClassTranslator
{
public:
    /// Receives the translation, the network error, the error number and the error text.
    using Reply = std::function<void(const QString &, int, int, const QString &)>;

    InClassTranslator(ChatInClassEngine &engine, const LifetimeGuard &guard, ChatInClassMessageStore &store);

    /// Tells the view that the translation of message \a id has begun.
    void announce(quint64 id);
    /// \a onReply runs on the engine's thread, unless the guard has ended first.
    void request(const QString &text, const QString &from, const QString &to, Reply onReply);
    void finish(quint64 id, const QString &dest, int networkError, int errorNo);

    void setStatus(quint64 id, ChatInClassMessage::TranslateStatus status);

private:
    ChatInClassEngine &m_engine;
    const LifetimeGuard &m_guard;
    ChatInClassMessageStore &m_store;
};

} // namespace IxoChatEngine
