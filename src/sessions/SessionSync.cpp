#include "sessions/SessionSync.h"

#include "IxoChatEngine/ChatEngine.h"
#include "messaging/ReportViewer.h"
#include "platform/base/IxoTime.h"
#include "platform/contacts/ContactsEngine.h"
#include "store/DataStore.h"
#include "store/HeldCommands.h"
#include "support/Logging.h"

#include <algorithm>
#include <unordered_set>

namespace IxoChatEngine {

namespace {

/// The contacts engine keeps the sessions that it sends, and reads them on its own thread.
Sessions copiesOf(const Sessions &sessions)
{
    Sessions copies;
    copies.reserve(sessions.size());
    for (const SessionPtr &session : sessions)
        copies.push_back(std::make_shared<Session>(*session));
    return copies;
}

} // namespace

SessionSync::SessionSync(ChatEngine &engine, DataStore &store, HeldCommands &held, const ReportViewer &viewer)
    : QObject(&engine),
      m_engine(engine),
      m_store(store),
      m_held(held),
      m_viewer(viewer)
{
}

void SessionSync::connectToContacts()
{
    const ContactsEngine *contacts = ContactsEngine::instance();
    const auto follow = [&](auto signal, auto slot) {
        connect(contacts, signal, this, slot, Qt::QueuedConnection);
    };
    follow(&ContactsEngine::receiveSessions, &SessionSync::onReceiveSessions);
    follow(&ContactsEngine::updateSessions, &SessionSync::onUpdateSessions);
    follow(&ContactsEngine::updateChatMsgs, &SessionSync::onUpdateChatMsgs);
    follow(&ContactsEngine::createSingleClusterFinished, &SessionSync::onCreateSingleClusterFinished);
    follow(&ContactsEngine::signalAddCluster, &SessionSync::onAddCluster);
    follow(&ContactsEngine::updateClusterVisibleFlag, &SessionSync::onUpdateClusterVisibleFlag);
    follow(&ContactsEngine::syncComplete, &SessionSync::onSyncComplete);
    connect(this, &SessionSync::signalSnapshotSessionsPersisted, contacts,
            &ContactsEngine::onSnapshotSessionsPersisted, Qt::QueuedConnection);
}

void SessionSync::onReceiveSessions(const Sessions &received, bool syncComplete, qulonglong snapshotToken,
                                    uint fragmentIndex, uint fragmentCount)
{
    const Sessions sessions = copiesOf(received);
    m_held.applyTo(sessions);
    for (const SessionPtr &session : sessions)
        m_viewer.adjustSessionTypeForViewer(session);

    Changes changes;
    const bool ok = m_store.updateBySnapSessions(sessions, changes.visibleChanged, changes.updated);
    const bool hasCursor = snapshotToken != 0;
    if (hasCursor) {
        qCInfo(lcSessions) << "[IM_SNAPSHOT_PERSIST] snapshot session fragment processed"
                           << "token:" << snapshotToken << "fragment:" << fragmentIndex << "/"
                           << fragmentCount << "sessionCount:" << sessions.size()
                           << "visibleChangedCount:" << changes.visibleChanged.size()
                           << "updatedCount:" << changes.updated.size() << "success:" << ok;
        Q_EMIT signalSnapshotSessionsPersisted(snapshotToken, fragmentIndex, fragmentCount,
                                               uint(sessions.size()), ok);
    }

    changes = withUnpublished(std::move(changes));
    if (!ok && hasCursor) {
        qCCritical(lcSessions)
            << "[IM_SNAPSHOT_PERSIST] suppress session publication after persistence failure"
            << "token:" << snapshotToken << "fragment:" << fragmentIndex << "/" << fragmentCount
            << "sessionCount:" << sessions.size();
        m_unpublished = std::move(changes);
        return;
    }
    if (!ok) {
        qCWarning(lcSessions) << "[IM_SNAPSHOT_PERSIST] preserve legacy publication for non-cursor snapshot"
                              << "sessionCount:" << sessions.size();
    }

    m_held.forget(sessions);
    if (syncComplete && fragmentIndex + 1 >= fragmentCount)
        m_held.endSnapshot();
    publish(changes, syncComplete);
    resetFirstOpenChat(sessions);
}

SessionSync::Changes SessionSync::withUnpublished(Changes changes)
{
    const Changes earlier = std::exchange(m_unpublished, {});
    if (earlier.visibleChanged.empty() && earlier.updated.empty())
        return changes;

    // Each session is published once, and a change of its visibility tells the rest too.
    std::unordered_set<SessionPtr> listed;
    Changes all;
    const auto collect = [&](Sessions &into, const Sessions &from) {
        std::copy_if(from.begin(), from.end(), std::back_inserter(into), [&](const SessionPtr &session) {
            return m_store.findSession(session->clusterID()) == session && listed.insert(session).second;
        });
    };
    collect(all.visibleChanged, earlier.visibleChanged);
    collect(all.visibleChanged, changes.visibleChanged);
    collect(all.updated, earlier.updated);
    collect(all.updated, changes.updated);
    return all;
}

void SessionSync::publish(const Changes &changes, bool syncComplete)
{
    Sessions added;
    Sessions removed;
    for (const SessionPtr &session : changes.visibleChanged)
        (session->isVisible() ? added : removed).push_back(session);

    announceRemoved(removed);
    announceAdded(added, syncComplete);
    announceUpdated(changes.updated);
    DataStore::pushSessionsUpdate(changes.updated);
}

void SessionSync::resetFirstOpenChat(const Sessions &fragment)
{
    const auto open = std::find_if(fragment.begin(), fragment.end(), [this](const SessionPtr &session) {
        return m_store.openChats().isOpen(session->clusterID());
    });
    if (open != fragment.end())
        Q_EMIT m_engine.resetChatMsg((*open)->clusterID());
}

void SessionSync::onUpdateSessions(const Sessions &received, bool syncComplete)
{
    const Sessions sessions = copiesOf(received);
    for (const SessionPtr &session : sessions)
        m_viewer.adjustSessionTypeForViewer(session);
    announceUpdated(m_store.updateSessions(sessions), syncComplete);
}

void SessionSync::onUpdateChatMsgs(const std::vector<ChatMsgPtr> &msgs)
{
    announceUpdated(m_store.updateChatMsgs(msgs));
    Q_EMIT m_engine.updateChatMsgs(msgs);
}

void SessionSync::onUpdateClusterVisibleFlag(const ClusterID &id, bool isVisible)
{
    if (isVisible)
        m_engine.showSession(id);
    else
        m_engine.hideSession(id);
}

void SessionSync::onCreateSingleClusterFinished(const ClusterID &id)
{
    announceAdded(m_store.addSessions({id}));
}

void SessionSync::onAddCluster(const std::vector<ClusterID> &ids)
{
    announceAdded(m_store.addSessions(ids, uint(IxoTime::getSecsSinceEpoch())));
}

void SessionSync::onDelCluster(const std::vector<ClusterID> &ids)
{
    announceRemoved(m_store.removeSessions(ids));
}

void SessionSync::onSyncComplete()
{
    m_held.endSnapshot();
    Q_EMIT m_engine.updateSessions({}, true);
}

void SessionSync::announceAdded(const Sessions &added, bool syncComplete)
{
    if (!added.empty())
        Q_EMIT m_engine.addSessions(added, syncComplete);
}

void SessionSync::announceUpdated(const Sessions &updated, bool syncComplete)
{
    if (!updated.empty())
        Q_EMIT m_engine.updateSessions(updated, syncComplete);
}

void SessionSync::announceRemoved(const Sessions &removed)
{
    if (!removed.empty())
        Q_EMIT m_engine.deleteSessions(removed);
}

} // namespace IxoChatEngine
