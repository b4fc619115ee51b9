#pragma once

#include "async/Future.h"
#include "platform/common/ChatMsg.h"
#include "store/OpenChats.h"
#include "store/SessionCache.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <set>

namespace IxoChatEngine {

struct Arrival;

/// What one road changes in a message: the same change is made to the client's copy and to the stored
/// message, so that each keeps what other roads wrote into it.
using MessageChange = std::function<void(ChatMsg &)>;

/// For the tests: what the store tells of its writes of messages, each on the thread that writes.
struct MessageWriteHooks
{
    /// A change of a stored message, between its read and its write, under the lock of the writes.
    std::function<void()> changing;
    /// A write of a message that finds the lock held, before it waits for it.
    std::function<void()> waiting;
};

/// The cached sessions, kept in step with the database, and the chats that are open. Any thread.
///
/// It hands out the cached objects themselves, to be read. Every change goes through one of its operations,
/// which do nothing for a cluster without a session.
class SessionStore
{
public:
    using Change = std::function<void(Session &)>;
    /// Answers whether it changed the session.
    using Attempt = std::function<bool(Session &)>;

    /// Reloads the cache from the database.
    void reset();

    OpenChats &openChats() { return m_openChats; }
    /// These two answer whether the session was hidden, and is now shown again.
    bool chatWith(const ClusterID &id, const ClusterID &oldId);
    bool floatChatWith(const ClusterID &id);
    bool isChatWith(const ClusterID &id) const { return m_openChats.main.isOpen(id); }
    bool isFloatChatWith(const ClusterID &id) const { return m_openChats.floating.isOpen(id); }
    ClusterID getChatWithId() const { return m_openChats.main.first(); }

    SessionPtr findSession(const ClusterID &id) const;
    /// Copies, each taken between two changes.
    Sessions getVisibleSessions() const;
    /// Summed wide: each session may count up to the most that a uint holds.
    quint64 getAllUnreadCount() const;
    int getUnreadCount(const ClusterID &id) const;

    /// Also closes the chat. The future is valid when the contacts engine had to be told.
    ixo_async::Future<void> hideSession(const ClusterID &id);
    SessionPtr showSession(const ClusterID &id);

    /// Returns the empty sessions made for the clusters that had none. They show \a msgTime, which is not
    /// saved.
    Sessions addSessions(const std::vector<ClusterID> &ids, uint msgTime = 0);
    Sessions removeSessions(const std::vector<ClusterID> &ids);

    /// Takes over the texts of previews that are still current, and returns the sessions that changed.
    Sessions updateSessions(const Sessions &sessions);
    /// The same from changed messages, whose contents are stored too: nothing else of them, since they are
    /// copies that may be older than what is stored.
    Sessions updateChatMsgs(const std::vector<ChatMsgPtr> &msgs);

    /// Changes the stored message that \a msg is a copy of (by server id, else by local id): reads it, runs
    /// \a change on it and stores its content, extra and sent status in one transaction. Every write of a
    /// message takes the same lock, so that one that lands meanwhile, an acknowledgement on another thread
    /// say, is kept. Returns the stored message as changed, or null when none is stored. \a change must not
    /// call the store.
    ChatMsgPtr changeStoredChatMsg(const ChatMsg &msg, const MessageChange &change);

    /// For the tests: \a hooks, or none. They must outlive every write made while they are set.
    void setMessageWriteHooks(const MessageWriteHooks *hooks) { m_hooks = hooks; }

    /// Merges sessions from the server and appends those that changed to one of the lists. False when they
    /// could not be saved; the next merge then saves them too.
    bool updateBySnapSessions(const Sessions &snap, Sessions &visibleChanged, Sessions &updated);

    /// Never moves the read cursor back.
    void updateSvrIndex(const ClusterID &id, quint64 msgID);
    void updateTopMsg(const ClusterID &id, quint64 topMsgID);
    /// These two return the session only when the value changed.
    SessionPtr updateUnreadCount(const ClusterID &id, uint count);
    SessionPtr setIsMentionMe(const ClusterID &id, bool isMentionMe);
    void lowerUnreadCount(const ClusterID &id);
    /// Makes a cluster event the session's only unread message.
    SessionPtr updateUnreadByEventMsg(const ChatMsgPtr &msg);

    /// Runs \a change under the session lock, so it must not call the store. Saves and returns the session.
    SessionPtr changeSession(const ClusterID &id, const Change &change);
    /// The same, but saves and returns the session only when \a attempt changed it.
    SessionPtr tryChangeSession(const ClusterID &id, const Attempt &attempt);

    /// Tells the common engine that the previews of \a sessions changed.
    static void pushSessionsUpdate(const Sessions &sessions);

protected:
    /// Runs \a write of messages to the database under the lock that every write of a message takes.
    template <typename Write>
    auto writingMessages(Write &&write)
    {
        std::unique_lock lock(m_messageWrites, std::try_to_lock);
        if (!lock.owns_lock()) {
            if (const MessageWriteHooks *hooks = m_hooks; hooks && hooks->waiting)
                hooks->waiting();
            lock.lock();
        }
        return write();
    }
    /// The stored message that \a msg is a copy of: by server id, else by local id. Under writingMessages().
    ChatMsgPtr findStoredChatMsg(const ChatMsg &msg);
    /// Tells the tests that a change has read its stored message and is about to write it.
    void changing() const
    {
        if (const MessageWriteHooks *hooks = m_hooks; hooks && hooks->changing)
            hooks->changing();
    }

    /// Applies a new message to its session's preview, counts and visibility, and returns the session.
    SessionPtr applyToSession(const ChatMsgPtr &msg, bool &isNewOrShown);
    void clearSessions();

private:
    /// Unblocks the chat when the message is the user's own.
    Arrival arrivalOf(const ChatMsg &msg);
    void takePreviewText(const ClusterID &id, quint64 msgID, const QString &text, Sessions &changed);
    bool showAgain(const ClusterID &id);
    Sessions retypeRestoredReports();
    bool saveMerged(Sessions merged, size_t inputCount);

    OpenChats m_openChats;
    Locked<SessionCache> m_cache;
    /// Held by every write of a message, and across the read and the write of a change, never while the
    /// session cache is locked.
    std::mutex m_messageWrites;
    std::atomic<const MessageWriteHooks *> m_hooks = nullptr;
    /// The clusters of merges whose write failed.
    Locked<std::set<ClusterID>> m_unsaved;
};

} // namespace IxoChatEngine
