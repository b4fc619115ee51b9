/*
 * Passes queries and changes of messages on to the store, then does what the store leaves to its
 * caller. Query results get their message types adjusted for the viewer, and changes are announced
 * through the engine's signals, after the store has made them.
 */
#include "sessions/StoredMessages.h"

#include "IxoChatEngine/ChatEngine.h"
#include "messaging/ReportViewer.h"
#include "store/DataStore.h"

namespace IxoChatEngine {

StoredMessages::StoredMessages(ChatEngine &engine, DataStore &store, const ReportViewer &viewer)
    : m_engine(engine),
      m_store(store),
      m_viewer(viewer)
{
}

bool StoredMessages::queryChatMsgs(const ClusterID &id, std::vector<ChatMsgPtr> &msgs, int limit,
                                   quint64 lastMsgID) const
{
    const bool ok = m_store.queryChatMsgs(id, msgs, limit, lastMsgID);
    // This runs whatever the query returned, so messages put in the list before a failure are
    // adjusted too.
    adjustForViewer(msgs);
    return ok;
}

bool StoredMessages::queryChatMsgs(const ClusterID &id, std::vector<ChatMsgPtr> &msgs, quint64 srcMsgID,
                                   quint64 destMsgID) const
{
    const bool ok = m_store.queryChatMsgs(id, msgs, srcMsgID, destMsgID);
    adjustForViewer(msgs);
    return ok;
}

void StoredMessages::adjustForViewer(const std::vector<ChatMsgPtr> &msgs) const
{
    for (const ChatMsgPtr &msg : msgs)
        m_viewer.adjustMsgTypeForViewer(msg);
}

bool StoredMessages::clearAllChatMessage()
{
    const bool ok = m_store.clearAllChatMsg();
    // Emitted even when the database fails, because the store has already cleared its sessions by
    // then.
    Q_EMIT m_engine.clearAllChatMsg();
    return ok;
}

void StoredMessages::deleteMessage(const ChatMsgPtr &msg)
{
    if (!msg)
        return;
    // A session comes back only when the message was its preview, so deleting an older one
    // announces no session.
    if (const SessionPtr session = m_store.deleteChatMsg(msg)) {
        if (msg->sentStatus() == SentStatus::Sent) {
            m_engine.updateSvrIndex(msg->clusterID(), msg->msgID());
            m_store.lowerUnreadCount(msg->clusterID());
        }
        Q_EMIT m_engine.updateSessions({session}, true);
    }
    Q_EMIT m_engine.deleteChatMsg(msg);
}

void StoredMessages::setIsPlayedStatus(const ChatMsgPtr &msg, bool isPlayed)
{
    if (!msg)
        return;
    // The caller's message keeps the new value even if the store refuses it; only the signal
    // depends on the write.
    msg->encodeToExtra(ExtraKey::IsPlayed, isPlayed);
    if (m_store.updateChatMsgExtra(msg->clusterID(), msg->localID(), ExtraKey::IsPlayed, isPlayed))
        Q_EMIT m_engine.clearPlayedStatus(msg);
}

} // namespace IxoChatEngine
