#pragma once

#include "platform/common/ChatMsg.h"
#include "platform/common/Session.h"
#include "support/Namespaces.h"

#include <QObject>

namespace IxoEngine {
class ChatEngine;
}

namespace IxoChatEngine {

class DataStore;
class HeldCommands;
class ReportViewer;

/// Applies what the contacts engine learns from the server to the store, and publishes the changes. A child
/// of the engine, on its thread.
class SessionSync : public QObject
{
    Q_OBJECT

public:
    SessionSync(ChatEngine &engine, DataStore &store, HeldCommands &held, const ReportViewer &viewer);

    void connectToContacts();

    /// Nothing is connected to this: a removed cluster keeps its session unless a host calls it.
    void onDelCluster(const std::vector<ClusterID> &ids);

Q_SIGNALS:
    void signalSnapshotSessionsPersisted(qulonglong snapshotToken, uint fragmentIndex, uint fragmentCount,
                                         uint sessionCount, bool success);

private:
    struct Changes
    {
        Sessions visibleChanged;
        Sessions updated;
    };

    void onReceiveSessions(const Sessions &sessions, bool syncComplete, qulonglong snapshotToken,
                           uint fragmentIndex, uint fragmentCount);
    void onUpdateSessions(const Sessions &sessions, bool syncComplete);
    void onUpdateChatMsgs(const std::vector<ChatMsgPtr> &msgs);
    void onUpdateClusterVisibleFlag(const ClusterID &id, bool isVisible);
    void onCreateSingleClusterFinished(const ClusterID &id);
    void onAddCluster(const std::vector<ClusterID> &ids);
    void onSyncComplete();

    /// Adds what failed writes left unpublished, and forgets it.
    Changes withUnpublished(Changes changes);
    void publish(const Changes &changes, bool syncComplete);
    void resetFirstOpenChat(const Sessions &fragment);
    void announceAdded(const Sessions &added, bool syncComplete = true);
    void announceUpdated(const Sessions &updated, bool syncComplete = true);
    void announceRemoved(const Sessions &removed);

    ChatEngine &m_engine;
    DataStore &m_store;
    HeldCommands &m_held;
    const ReportViewer &m_viewer;
    Changes m_unpublished;
};

} // namespace IxoChatEngine
