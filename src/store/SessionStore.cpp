/*
 * Holds the sessions in memory, changes them under the cache lock and writes the results to the
 * database. Single changes go through tryChangeSession, arriving messages through applyToSession,
 * and server snapshots through updateBySnapSessions, which hands its result to saveMerged. The
 * open windows in m_openChats decide how an arrival counts as unread and feed the snapshot merge.
 * Sessions whose snapshot save failed are remembered in m_unsaved and go along with the next one.
 * reset fills the cache from the database and then replaces previews that the current user may not
 * see.
 */
#include "store/SessionStore.h"

#include "platform/common/CommonEngine.h"
#include "platform/contacts/ContactsEngine.h"
#include "platform/core/CoreEngine.h"
#include "store/Database.h"
#include "store/ReportRules.h"
#include "store/SnapshotRule.h"
#include "store/UnreadRule.h"
#include "support/Logging.h"

#include <algorithm>

namespace IxoChatEngine {

namespace {

/// What the common engine is told of a session whose preview changed.
constexpr unsigned previewChangedFlags = 0x08000802;

ixo_async::Future<void> syncSessionVisibleToCluster(const Session &session)
{
    const auto info = ContactsEngine::instance()->getClusterInfo(session.clusterID(), false);
    const auto config = info ? info->userConfig() : nullptr;
    const bool isVisible = session.isVisible();
    // Without a known user config, or when it already agrees, there is nothing to send and the
    // caller gets an empty future.
    if (!config || config->isVisible() == isVisible)
        return {};
    return ContactsEngine::instance()->setClusterVisible(session.clusterID(), isVisible);
}

void logRestoredSession(const Session &session)
{
    qCInfo(lcStore) << "[IM_UNREAD_DIAG] restored" << session.clusterID().toString()
                    << "unread:" << session.unreadCount() << "visible:" << session.isVisible()
                    << "type:" << int(session.msgType()) << "msgId:" << session.msgID()
                    << "time:" << session.msgTime() << "readCursor:" << session.svrIndex()
                    << "lastMsgId:" << session.lastMsgID();
}

/// The session's share of the total: nothing when it is hidden or muted.
uint countedUnread(const Session &session)
{
    const uint unread = session.unreadCount();
    if (unread == 0 || !session.isVisible())
        return 0;
    const auto info = ContactsEngine::instance()->getClusterInfo(session.clusterID(), false);
    const auto config = info ? info->userConfig() : nullptr;
    // Only a known mute setting leaves a session out; a cluster without info or config counts in
    // full.
    if (config && config->isMsgFree())
        return 0;

    if (unreadDiagnosticsEnabled()) {
        qCInfo(lcStore) << "[IM_UNREAD_DIAG] counted" << session.clusterID().toString() << "unread:" << unread
                        << "type:" << int(session.msgType()) << "time:" << session.msgTime()
                        << "clusterFound:" << bool(info) << "configFound:" << bool(config);
    }
    return unread;
}

/// Reads the fallback previews at once, so that the merge need not do it under the session lock.
SnapshotFacts factsForSnapshot(const Sessions &snap, const OpenChats &openChats)
{
    QHash<ClusterID, ChatMsgPtr> fallbacks;
    for (const SessionPtr &session : snap) {
        // Only sessions with a hidden report cost a query. If none of the messages read may be
        // shown, a null is stored, which the merge takes as an empty preview.
        if (!isIgnoredReportType(session->msgType()))
            continue;
        std::vector<ChatMsgPtr> msgs;
        database().queryChatMsgs(session->clusterID(), msgs, fallbackPreviewDepth, session->msgID());
        fallbacks.insert(session->clusterID(),
                         lastDisplayable(msgs, CoreEngine::instance()->getCurrentUid()));
    }

    // The fallbacks are copied into their lambda, but openChats is held by reference, so the facts
    // must not outlive it. The isDeleted and countBetween lambdas query the database each time
    // they are called.
    return {
        .fallbackPreview = [fallbacks](const ClusterID &id) { return fallbacks.value(id); },
        .isDeleted =
            [](const ClusterID &id, quint64 msgID) {
                ChatMsgPtr msg;
                return database().getChatMsgByMsgID(id, msgID, msg) && msg->isDeleted();
            },
        .countBetween = [](const ClusterID &id, quint64 fromID,
                           quint64 toID) { return database().countChatMsgsBetween(id, fromID, toID); },
        .isInMainChat = [&openChats](const ClusterID &id) { return openChats.main.isOpen(id); },
    };
}

Arrival::SessionState stateAtArrival(const SessionPtr &session)
{
    if (!session)
        return Arrival::SessionState::New;
    return session->isVisible() ? Arrival::SessionState::Visible : Arrival::SessionState::Hidden;
}

bool isOlderThanPreview(const ChatMsg &msg, const Session &session)
{
    // Only a message with status Sent can be too old. With the preview at 70, a sent 69 is older,
    // while another 70 is not and refreshes the preview.
    return msg.sentStatus() == SentStatus::Sent && session.msgID() > msg.msgID();
}

void countArrival(Session &session, const ChatMsg &msg, const Arrival &arrival)
{
    // An arrival in an open chat clears the mention flag, and a mention in a closed chat sets it.
    // A plain message in a closed chat leaves it, so an earlier mention is not lost.
    if (arrival.isOpen || msg.isMentionMe())
        session.setIsMentionMe(!arrival.isOpen);

    const Unread unread = unreadAfter(arrival, session.unreadCount());
    // The top message moves only when the rule says that the unread run starts here; later
    // arrivals keep the earlier start.
    session.setUnreadCount(unread.count);
    if (unread.startsHere)
        session.setTopMsgID(msg.msgID());
}

} // namespace

void SessionStore::reset()
{
    // Loading and refilling happen under one lock, so no other thread sees the cache empty or half
    // filled in between.
    const Sessions restored = m_cache.with([](SessionCache &cache) {
        Sessions stored;
        database().loadSessions(stored, true);
        cache = {};
        for (const SessionPtr &session : stored)
            cache.append(session);
        return stored;
    });
    if (unreadDiagnosticsEnabled()) {
        for (const SessionPtr &session : restored) {
            if (session->unreadCount() != 0)
                logRestoredSession(*session);
        }
    }

    // Comes after the refill, as it works on the cached sessions and the merge below looks them up
    // by cluster.
    const Sessions reports = retypeRestoredReports();
    if (reports.empty())
        return;
    // Merged with itself, a session trades its hidden report for the newest message that may be shown.
    Sessions visibleChanged;
    // The merge needs both lists as outputs; reset does not pass them on.
    Sessions updated;
    const bool ok = updateBySnapSessions(reports, visibleChanged, updated);
    qCInfo(lcStore) << "[IM_REPORT_SESSION] restored ignored reports:" << reports.size()
                    << "persisted:" << ok;
}

Sessions SessionStore::retypeRestoredReports()
{
    const quint64 uid = CoreEngine::instance()->getCurrentUid();
    return m_cache.with([&](const SessionCache &cache) {
        Sessions reports;
        for (const SessionPtr &session : cache.all()) {
            // The uid check is needed because isIgnoredReportForUser treats uid 0 as a stranger:
            // without it, a user's own reports would be hidden whenever the uid is not known yet.
            if (uid != 0 && isIgnoredReportForUser(session->msgType(), session->talkerUID(), uid))
                session->setMsgType(ChatMsgType::HiddenOwnReport);
            // Also catches sessions that were stored with a hidden type, not just those retyped
            // above.
            if (isIgnoredReportType(session->msgType()))
                reports.push_back(session);
        }
        return reports;
    });
}

bool SessionStore::chatWith(const ClusterID &id, const ClusterID &oldId)
{
    // The window is opened even when the cluster has no session; the result only tells whether a
    // hidden session came back.
    m_openChats.main.open(id, oldId);
    return showAgain(id);
}

bool SessionStore::floatChatWith(const ClusterID &id)
{
    m_openChats.floating.open(id);
    return showAgain(id);
}

bool SessionStore::showAgain(const ClusterID &id)
{
    // The attempt reports whether the session was hidden. For one already visible it returns
    // false, which spares the save, the contacts call and the database update.
    const SessionPtr shown = tryChangeSession(id, [](Session &session) {
        const bool wasHidden = !session.isVisible();
        session.setIsVisible(true);
        return wasHidden;
    });
    if (!shown)
        return false;
    syncSessionVisibleToCluster(*shown);
    database().updateSessionVisible(id, true);
    return true;
}

SessionPtr SessionStore::findSession(const ClusterID &id) const
{
    // Hands out the cached object itself, not a copy, so a change made through it shows in the
    // cache.
    return m_cache.with([&](const SessionCache &cache) { return cache.find(id); });
}

Sessions SessionStore::getVisibleSessions() const
{
    // Copied under the lock, so the caller gets a consistent picture that later changes do not
    // touch.
    return m_cache.with([](const SessionCache &cache) {
        Sessions copies;
        for (const SessionPtr &session : cache.all()) {
            if (session->isVisible())
                copies.push_back(std::make_shared<Session>(*session));
        }
        return copies;
    });
}

quint64 SessionStore::getAllUnreadCount() const
{
    quint64 total = 0;
    // Only the list of pointers is copied under the lock; the contacts lookups in countedUnread
    // run after it is released.
    for (const SessionPtr &session : m_cache.with([](const SessionCache &cache) { return cache.all(); }))
        total += countedUnread(*session);
    return total;
}

int SessionStore::getUnreadCount(const ClusterID &id) const
{
    const SessionPtr session = findSession(id);
    return session ? countAsInt(session->unreadCount()) : 0;
}

ixo_async::Future<void> SessionStore::hideSession(const ClusterID &id)
{
    // Hiding also drops the unread count, so the session does not come back with old unread
    // messages.
    const SessionPtr hidden = changeSession(id, [](Session &session) {
        session.setIsVisible(false);
        session.setUnreadCount(0);
    });
    // Both windows are closed and the database is updated even when no session is cached; only the
    // contacts call needs one.
    m_openChats.main.close(id);
    m_openChats.floating.close(id);
    database().updateSessionVisible(id, false);
    return hidden ? syncSessionVisibleToCluster(*hidden) : ixo_async::Future<void>();
}

SessionPtr SessionStore::showSession(const ClusterID &id)
{
    SessionPtr shown = changeSession(id, [](Session &session) { session.setIsVisible(true); });
    if (shown)
        syncSessionVisibleToCluster(*shown);
    database().updateSessionVisible(id, false);
    return shown;
}

Sessions SessionStore::addSessions(const std::vector<ClusterID> &ids, uint msgTime)
{
    return m_cache.with([&](SessionCache &cache) {
        Sessions added;
        for (const ClusterID &id : ids) {
            // Because each new session is appended at once, an id given twice is found here the
            // second time and skipped.
            if (cache.find(id))
                continue;
            added.push_back(std::make_shared<Session>(id));
            cache.append(added.back());
        }
        toldIfLost(database().saveSessions(added), "sessions", added.size());
        for (const SessionPtr &session : added)
            session->setMsgTime(msgTime);
        return added;
    });
}

Sessions SessionStore::removeSessions(const std::vector<ClusterID> &ids)
{
    // Rows and cached sessions go under the same lock. The rows are deleted for all the ids, even
    // those with no cached session, while the result holds just the cached ones.
    return m_cache.with([&](SessionCache &cache) {
        for (const ClusterID &id : ids)
            database().deleteSession(id);
        return cache.remove(ids);
    });
}

Sessions SessionStore::updateSessions(const Sessions &sessions)
{
    Sessions changed;
    for (const SessionPtr &given : sessions) {
        // A hidden report must not bring its text into a preview, so it is passed over.
        if (!isIgnoredReportType(given->msgType()))
            takePreviewText(given->clusterID(), given->msgID(), given->msgContent(), changed);
    }
    toldIfLost(database().saveSessions(changed), "sessions", changed.size());
    return changed;
}

Sessions SessionStore::updateChatMsgs(const std::vector<ChatMsgPtr> &msgs)
{
    Sessions changed;
    for (const ChatMsgPtr &msg : msgs) {
        if (!msg->isIgnore())
            takePreviewText(msg->clusterID(), msg->msgID(), msg->content(), changed);
    }
    toldIfLost(database().saveSessions(changed), "sessions", changed.size());
    // Stored messages are changed whether or not they are a preview, ignored ones included. The
    // content is captured by value for the change.
    for (const ChatMsgPtr &msg : msgs)
        changeStoredChatMsg(*msg,
                            [content = msg->content()](ChatMsg &stored) { stored.setContent(content); });
    return changed;
}

ChatMsgPtr SessionStore::changeStoredChatMsg(const ChatMsg &msg, const MessageChange &change)
{
    // Finding, changing and writing back run as one unit inside writingMessages. A message that is
    // not stored gives null, and change is not called.
    return writingMessages([&] {
        ChatMsgPtr stored = findStoredChatMsg(msg);
        if (!stored)
            return stored;
        change(*stored);
        changing();
        database().updateChatMsgs({stored});
        return stored;
    });
}

ChatMsgPtr SessionStore::findStoredChatMsg(const ChatMsg &msg)
{
    ChatMsgPtr stored;
    // The server id is tried first; the local id serves when the server id is 0 or finds nothing,
    // as for a message stored before it had one.
    if (msg.msgID() == 0 || !database().getChatMsgByMsgID(msg.clusterID(), msg.msgID(), stored))
        database().getChatMsgByLocalID(msg.clusterID(), msg.localID(), stored);
    return stored;
}

void SessionStore::takePreviewText(const ClusterID &id, quint64 msgID, const QString &text, Sessions &changed)
{
    m_cache.with([&](const SessionCache &cache) {
        // Only the message now shown as preview counts: with the preview at 70, new text for
        // message 65 changes nothing. Each match adds an entry, so one session can be listed
        // twice.
        if (const SessionPtr session = cache.find(id); session && session->msgID() == msgID) {
            session->setMsgContent(text);
            changed.push_back(session);
        }
    });
}

bool SessionStore::updateBySnapSessions(const Sessions &snap, Sessions &visibleChanged, Sessions &updated)
{
    // Gathered before the lock is taken, as it may query the database for each hidden report.
    const SnapshotFacts facts = factsForSnapshot(snap, m_openChats);
    Sessions merged;
    m_cache.with([&](SessionCache &cache) {
        for (const SessionPtr &session : snap) {
            SessionPtr local = cache.find(session->clusterID());
            // The starting value stands for a cluster with no local session: its appearance counts
            // as one visibility change. For a known session the merge result replaces it.
            SnapshotOutcome outcome{.visibilityChanges = 1};
            if (local) {
                outcome = mergeSnapshotSession(*local, *session, facts);
            } else {
                local = adoptSnapshotSession(session, facts);
                cache.append(local);
            }

            // Adds one entry for each change: a session with two visibility changes is listed
            // twice, and one with none is not listed.
            visibleChanged.insert(visibleChanged.end(), outcome.visibilityChanges, local);
            // A session whose visibility changed is already in visibleChanged, so it is kept out
            // of updated. It still goes into merged once, to be saved.
            if (outcome.isUpdated && outcome.visibilityChanges == 0)
                updated.push_back(local);
            if (outcome.isUpdated || outcome.visibilityChanges > 0)
                merged.push_back(local);
        }
    });
    // Called after the cache lock is released, because saveMerged locks m_unsaved first and the
    // cache inside it; the opposite nesting could deadlock.
    return saveMerged(std::move(merged), snap.size());
}

bool SessionStore::saveMerged(Sessions merged, size_t inputCount)
{
    return m_unsaved.with([&](std::set<ClusterID> &unsaved) {
        // Sessions of this round are struck off first, so that none is added twice. With B and C
        // merged and A and B unsaved, B is struck off and A joins, giving B, C, A.
        for (const SessionPtr &session : merged)
            unsaved.erase(session->clusterID());
        // The exchange empties the set before the save is tried. An id whose session has since
        // been removed finds nothing and is dropped for good.
        for (const ClusterID &id : std::exchange(unsaved, {})) {
            if (SessionPtr session = findSession(id))
                merged.push_back(std::move(session));
        }
        if (database().saveSessions(merged))
            return true;

        qCCritical(lcStore) << "[IM_SNAPSHOT_PERSIST] update snapshot sessions failed"
                            << "inputCount:" << inputCount << "dbSessionCount:" << merged.size();
        // After a failure the whole batch is noted, old and new alike, and the next call tries it
        // again, even if that call merged nothing itself.
        for (const SessionPtr &session : merged)
            unsaved.insert(session->clusterID());
        return false;
    });
}

void SessionStore::updateSvrIndex(const ClusterID &id, quint64 msgID)
{
    // The read cursor never moves back: at 40, an update to 35 leaves 40.
    changeSession(
        id, [&](Session &session) { session.setSvrIndex(std::max<quint64>(session.svrIndex(), msgID)); });
}

void SessionStore::updateTopMsg(const ClusterID &id, quint64 topMsgID)
{
    changeSession(id, [&](Session &session) { session.setTopMsgID(topMsgID); });
}

SessionPtr SessionStore::updateUnreadCount(const ClusterID &id, uint count)
{
    bool isChanged = false;
    const SessionPtr saved = changeSession(id, [&](Session &session) {
        // Compared before the new value is set. The session is saved either way; the result is
        // null when the count was the same or there is no session.
        isChanged = session.unreadCount() != count;
        session.setUnreadCount(count);
    });
    return isChanged ? saved : nullptr;
}

SessionPtr SessionStore::setIsMentionMe(const ClusterID &id, bool isMentionMe)
{
    bool isChanged = false;
    const SessionPtr saved = changeSession(id, [&](Session &session) {
        // Same contract as updateUnreadCount: a null result means there is nothing to announce.
        isChanged = session.isMentionMe() != isMentionMe;
        session.setIsMentionMe(isMentionMe);
    });
    return isChanged ? saved : nullptr;
}

void SessionStore::lowerUnreadCount(const ClusterID &id)
{
    // The count is unsigned, so it is raised to at least 1 before the subtraction: 5 becomes 4,
    // and 0 stays 0 instead of wrapping round.
    changeSession(id,
                  [](Session &session) { session.setUnreadCount(std::max(session.unreadCount(), 1U) - 1); });
}

SessionPtr SessionStore::updateUnreadByEventMsg(const ChatMsgPtr &msg)
{
    if (!msg)
        return nullptr;
    return changeSession(msg->clusterID(), [&](Session &session) {
        // The count is set, not raised: whatever it was, it becomes 1, or 0 for a weak message.
        // The top message moves in both cases.
        session.setUnreadCount(msg->isWeakUnread() ? 0 : 1);
        session.setTopMsgID(msg->msgID());
    });
}

SessionPtr SessionStore::changeSession(const ClusterID &id, const Change &change)
{
    return tryChangeSession(id, [&](Session &session) {
        change(session);
        return true;
    });
}

SessionPtr SessionStore::tryChangeSession(const ClusterID &id, const Attempt &attempt)
{
    // The attempt runs under the cache lock and the save comes after it. Returning false only
    // skips the save; whatever the attempt has changed stays. Null means no session or a refused
    // attempt.
    SessionPtr changed = m_cache.with([&](const SessionCache &cache) {
        const SessionPtr session = cache.find(id);
        return session && attempt(*session) ? session : nullptr;
    });
    if (changed)
        database().saveSession(changed);
    return changed;
}

void SessionStore::pushSessionsUpdate(const Sessions &sessions)
{
    std::vector<std::tuple<ClusterID, unsigned long long, unsigned int>> updates;
    updates.reserve(sessions.size());
    for (const SessionPtr &session : sessions)
        updates.emplace_back(session->clusterID(), 0, previewChangedFlags);
    CommonEngine::instance().pushUpdateMisc(updates);
}

SessionPtr SessionStore::applyToSession(const ChatMsgPtr &msg, bool &isNewOrShown)
{
    const ClusterID id = msg->clusterID();
    const auto raiseLastMsgID = [&](Session &session) {
        session.setLastMsgID(std::max(session.lastMsgID(), msg->msgID()));
    };
    // A hidden report leaves the preview and the unread count alone and only raises the last id.
    // Without a session for the cluster nothing is created, and the result is null.
    if (isIgnoredReportType(msg->type()))
        return changeSession(id, raiseLastMsgID);

    // Taken before the cache lock; the session state is filled in under it.
    Arrival arrival = arrivalOf(*msg);
    SessionPtr session;
    const bool isPreview = m_cache.with([&](SessionCache &cache) {
        session = cache.find(id);
        // Must be read before the session is created or made visible below, or a new or hidden one
        // would look as if it had been visible all along.
        arrival.session = stateAtArrival(session);
        if (!session) {
            session = Session::fromChatMsg(msg);
            cache.append(session);
        } else if (msg->isDeleted() || msg->isWeakDisplay()) {
            // A weak message still raises the last id, a deleted one does not. Neither touches the
            // preview, the count or the visibility.
            if (msg->isWeakDisplay())
                raiseLastMsgID(*session);
            return false;
        } else if (isOlderThanPreview(*msg, *session)) {
            qCInfo(lcStore) << "local newest:" << session->msgID() << " " << msg->msgID() << " "
                            << session->isVisible();
            return false;
        } else {
            session->updateFromChatMsg(msg);
        }
        // Runs for new and updated sessions alike, after the preview is in place, so the counts
        // set here are the final ones.
        countArrival(*session, *msg, arrival);
        session->setIsVisible(true);
        return true;
    });
    // The message did not become the preview, so there is nothing to push or save; the caller
    // still gets the session.
    if (!isPreview)
        return session;

    // The flag is only ever set to true here, so the caller has to start it at false. That lets
    // one flag serve for several messages.
    if (arrival.session != Arrival::SessionState::Visible) {
        isNewOrShown = true;
        syncSessionVisibleToCluster(*session);
    }
    pushSessionsUpdate({session});
    database().saveSession(session);
    return session;
}

Arrival SessionStore::arrivalOf(const ChatMsg &msg)
{
    const ClusterID id = msg.clusterID();
    const bool isOwn = msg.talkerUID() == CoreEngine::instance()->getCurrentUid();
    if (isOwn) {
        // Whoever writes to a chat is looking at it.
        m_openChats.main.setBlocking(id, false);
        // Unblocking has to come before the state is read below: in an open but blocked chat, the
        // user's own message would otherwise find isViewed false.
        m_openChats.floating.setBlocking(id, false);
    }
    return {.isOwn = isOwn,
            .isWeakUnread = msg.isWeakUnread(),
            .isOpen = m_openChats.isOpen(id),
            .isViewed = m_openChats.isViewed(id),
            .isChatTabSelected = m_openChats.selectedTab == OpenChats::ChatTab};
}

void SessionStore::clearSessions()
{
    // The sessions stay in the cache, emptied in place under the lock; the list copied there is
    // what gets saved afterwards.
    const Sessions cleared = m_cache.with([](const SessionCache &cache) {
        for (const SessionPtr &session : cache.all())
            session->clear();
        return cache.all();
    });
    toldIfLost(database().saveSessions(cleared), "sessions", cleared.size());
}

} // namespace IxoChatEngine
