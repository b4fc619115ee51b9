#pragma once

#include "IxoChatEngine/ChatEngine.h"
#include "support/Namespaces.h"
#include "transfer/Translation.h"

#include <functional>

namespace IxoChatEngine {

class DataStore;
class LifetimeGuard;

/// Has messages translated by the web service.
///
/// The facade announces a translation on the caller's thread and starts it on the engine thread; the result
/// comes back, with the source tag and the message, to finish().
class Translator
{
public:
    /// The source tag of a request for a chat message; one for an in-class message, by its id, carries
    /// InClassTranslationSource.
    static inline const QString ChatSource = QStringLiteral("im");

    using Finished = std::function<void(const QString &src, const QVariant &data, const QString &dest,
                                        int networkError, int errorNo, const QString &errorString)>;

    Translator(ChatEngine &engine, DataStore &store, const LifetimeGuard &guard);

    /// Any thread: tells that the translation is under way.
    void announce(const ChatMsgPtr &msg);
    void announceInClass(quint64 id);

    /// Engine thread. \a finished gets the outcome with \a src and \a data, on the engine thread, unless the
    /// guard has ended first.
    void startTranslateRequest(const QString &src, const QVariant &data, const QString &text,
                               const QString &from, const QString &to, Finished finished);
    void finish(const QString &src, const QVariant &data, const QString &dest, int networkError, int errorNo);

    void setTranslateMessageDisplayStatus(const ChatMsgPtr &msg, ChatMsg::TranslateDisplayStatus status);
    void setTranslateMessageDisplayStatusInClass(quint64 id, ChatMessage::TranslateDisplayStatus status);

private:
    ChatEngine &m_engine;
    DataStore &m_store;
    const LifetimeGuard &m_guard;
};

} // namespace IxoChatEngine
