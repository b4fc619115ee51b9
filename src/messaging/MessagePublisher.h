#pragma once

#include "platform/common/ChatMsg.h"
#include "platform/common/Session.h"
#include "support/Namespaces.h"

namespace IxoEngine {
class ChatEngine;
}

namespace IxoChatEngine {

class DataStore;

/// Brings a message before the user: into the store, the session list and the open chat. Any thread.
class MessagePublisher
{
public:
    /// The session that a stored message changed; null for a hidden report without one.
    struct Stored
    {
        SessionPtr session;
        bool isNew = false;
        /// Whether the database took the message. It is announced and shown all the same.
        bool isSaved = false;
    };

    MessagePublisher(ChatEngine &engine, DataStore &store);

    /// Stores \a msg, announces its session and shows it. Returns whether the database took it.
    bool publish(const ChatMsgPtr &msg, bool isNeedToBottom = true);

    /// The steps of publish(), for callers that have something to do in between.
    Stored store(const ChatMsgPtr &msg);
    void announce(const Stored &stored);
    void emitReceiveChatMsgSignal(const ChatMsgPtr &msg, bool isNeedToBottom);

    /// Emits updateSessions, unless \a session is null.
    void announceUpdate(const SessionPtr &session);
    /// Emits noticeChatMsg when the cluster is known and the user hasn't muted it.
    void noticeUnlessMuted(const ChatMsgPtr &msg);

    /// Whether the main chat or a floating one shows the cluster.
    bool isOpen(const ClusterID &id) const;

private:
    ChatEngine &m_engine;
    DataStore &m_store;
};

} // namespace IxoChatEngine
