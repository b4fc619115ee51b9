#pragma once

#include "platform/common/ChatMsg.h"
#include "support/ListBound.h"
#include "support/Locked.h"
#include "support/Logging.h"
#include "support/Namespaces.h"

#include <deque>

struct EventChatInGroupResponse;

namespace IxoEngine {
class ChatEngine;
}

namespace IxoChatEngine {

class DataStore;
class MemberLookup;
class MessagePublisher;

/// Cluster events: a member's removal that is undone at once leaves no trace, and events that the user need
/// not see are drawn weakly, not counted or not shown. Any thread.
class ClusterEvents
{
public:
    /// Removals from history pages wait for their re-adding without a time limit; at most this many are held.
    /// Online ones are not counted: the sweep ends them.
    static constexpr std::size_t heldRemovalBound = 1'000;

    ClusterEvents(ChatEngine &engine, DataStore &store, MessagePublisher &publisher, MemberLookup &members);

    /// Engine thread.
    void onEventChatInGroup(const EventChatInGroupResponse &event);
    /// Makes \a msg the event, as a history page brings it; nothing is stored.
    void applyRecordedEvent(ClusterEventType type, quint64 operatorUid, QByteArray data,
                            const ChatMsgPtr &msg);
    /// Forgets the removals that arrived online and were not undone in time.
    void dropOverdueRemovals();

    /// Holds back a removal of the one member \a uid, or deletes it with the re-adding that undoes it.
    void handleDelayRemovedEvent(ClusterEventType type, quint64 uid, const ChatMsgPtr &msg, bool isOnline);
    void checkWeakEvents(ClusterEventType type, const std::vector<quint64> &uids, const ChatMsgPtr &msg);

private:
    struct DelayRemovedEvent
    {
        ClusterID eventCluster;
        quint64 memberUid = 0;
        qint64 heldAtSecs = 0;
        bool isOnline = false;
        ChatMsgPtr eventMsg;
    };

    /// Deletes both on the engine thread, after the handler that is running.
    void deleteLater(const ChatMsgPtr &removal, const ChatMsgPtr &readding);
    void deletePair(const ChatMsgPtr &removal, const ChatMsgPtr &readding);
    bool isUndoneBy(const ChatMsgPtr &removal, quint64 uid, const ChatMsg &next) const;

    ChatEngine &m_engine;
    DataStore &m_store;
    MessagePublisher &m_publisher;
    MemberLookup &m_members;
    Locked<std::deque<DelayRemovedEvent>> m_delayRemovedEvents;
    ListBound m_removalBound{heldRemovalBound, lcMessaging, "held member removals"};
};

} // namespace IxoChatEngine
