#pragma once

#include "IxoChatEngine/ChatEngine.h"
#include "support/Namespaces.h"

#include <functional>

namespace IxoChatEngine {

class DataStore;

/// Has messages translated by the web service. Called on any thread; results come on the engine thread.
class Translator
{
public:
    Translator(ChatEngine &engine, DataStore &store);

    void translateMessage(const ChatMsgPtr &msg, const QString &text, const QString &from, const QString &to);
    void setTranslateMessageDisplayStatus(const ChatMsgPtr &msg, ChatMsg::TranslateDisplayStatus status);

    void translateMessageInClass(quint64 id, const QString &text, const QString &from, const QString &to);
    void setTranslateMessageDisplayStatusInClass(quint64 id, ChatMessage::TranslateDisplayStatus status);

private:
    /// \a result is the translation, or what to tell the user in its place.
    using Finished = std::function<void(bool isTranslated, const QString &result)>;

    void startTranslateRequest(const QString &text, const QString &from, const QString &to,
                               Finished finished);
    void onTranslateFinished(const ChatMsgPtr &msg, bool isTranslated, const QString &result);

    ChatEngine &m_engine;
    DataStore &m_store;
};

} // namespace IxoChatEngine
