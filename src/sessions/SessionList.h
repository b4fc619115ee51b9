#pragma once

#include "platform/common/ChatMsg.h"
#include "platform/common/Session.h"
#include "support/Locked.h"
#include "support/Namespaces.h"

#include <set>

namespace IxoEngine {
class ChatEngine;
}

namespace IxoChatEngine {

class DataStore;
class ReportViewer;

/// What the client does with its list of sessions, and what the server must hear of it. Any thread.
class SessionList
{
public:
    SessionList(ChatEngine &engine, DataStore &store, const ReportViewer &viewer);

    Sessions getSessions() const;
    int getAllUnreadCount() const;

    void hideSession(const ClusterID &id);
    /// The second half of a hide, once the contacts engine has answered: nothing if the session is shown.
    void processHideSession(const ClusterID &id);
    void updateSvrIndex(const ClusterID &id, quint64 msgID);
    void updateUnreadCount(const ClusterID &id, uint count);
    void setIsMentionMe(const ClusterID &id, bool isMentionMe);

    void requestMentions(const ClusterID &id, quint64 msgIDIndex);
    void clearMentionRequests();

private:
    void projectForViewer(const SessionPtr &copy) const;
    ChatMsgPtr fallbackPreview(const Session &session) const;
    void announceChange(const SessionPtr &session);

    ChatEngine &m_engine;
    DataStore &m_store;
    const ReportViewer &m_viewer;
    Locked<std::set<ClusterID>> m_mentionRequestedClusters;
};

} // namespace IxoChatEngine
