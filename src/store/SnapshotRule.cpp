/*
 * Folds a server snapshot of a session into the cached one, or builds the session to cache when
 * there is none. The merge settles visibility first, then leaves at the first case that fits: a
 * hidden report, no message id, a deleted newer message, an older preview, or else a full merge.
 * In the last two the progress ids are raised before the preview is judged by its time. The
 * functions change only the session they are given, and ask SnapshotFacts just in the branches
 * that need an answer.
 */
#include "store/SnapshotRule.h"

#include "store/ReportRules.h"
#include "store/UnreadRule.h"
#include "support/Logging.h"

#include <algorithm>

namespace IxoChatEngine {

namespace {

constexpr auto keptLocalPreview = "[IM_SNAPSHOT_PERSIST] keep newer local preview and merge server progress";

/// The ids of a session that only move forward.
struct ReadProgress
{
    static ReadProgress of(const Session &session)
    {
        return {session.topMsgID(), session.svrIndex(), session.lastMsgID()};
    }

    // Lets the merge tell whether raising the ids moved any of them, by comparing a copy taken
    // before with one taken after.
    bool operator==(const ReadProgress &) const = default;

    quint64 topMsgID;
    quint64 svrIndex;
    quint64 lastMsgID;
};

void logKeptPreview(const char *why, const Session &local, const Session &snap)
{
    qCInfo(lcStore) << why << "cluster:" << local.clusterID().toString() << "localMsgTime:" << local.msgTime()
                    << "snapshotMsgTime:" << snap.msgTime() << "lastMsgID:" << local.lastMsgID()
                    << "svrIndex:" << local.svrIndex();
}

void logMergedProgress(const Session &local, const Session &snap, const ReadProgress &before)
{
    qCInfo(lcStore) << keptLocalPreview << "cluster:" << local.clusterID().toString()
                    << "localMsgTime:" << local.msgTime() << "snapshotMsgTime:" << snap.msgTime()
                    << "lastMsgID:" << before.lastMsgID << "->" << local.lastMsgID()
                    << "svrIndex:" << before.svrIndex << "->" << local.svrIndex();
}

// Each id takes its own maximum, since a snapshot may be ahead in one and behind in another: (12,
// 7, 12) merged into (10, 8, 10) gives (12, 8, 12).
void raiseProgress(Session &local, const Session &snap)
{
    local.setTopMsgID(std::max(local.topMsgID(), snap.topMsgID()));
    local.setSvrIndex(std::max(local.svrIndex(), snap.svrIndex()));
    local.setLastMsgID(std::max(local.lastMsgID(), snap.lastMsgID()));
}

/// For a snapshot without a preview: a cursor that is ahead means that the chat was read elsewhere.
bool mergeCursorOnly(Session &local, const Session &snap)
{
    if (snap.svrIndex() <= local.svrIndex())
        return false;
    raiseProgress(local, snap);
    // The last message may not lie behind the read cursor: with a cursor of 50 and both last ids
    // at 40, it becomes 50.
    local.setLastMsgID(std::max(local.lastMsgID(), local.svrIndex()));
    local.setUnreadCount(0);
    local.setIsMentionMe(false);
    return true;
}

/// A snapshot that names the cached preview without carrying it still has the right count.
bool takeCountOfBareSnapshot(Session &local, const Session &snap, const ReadProgress &before)
{
    const bool isBare = snap.msgType() == ChatMsgType::Unknown && snap.msgTime() == 0;
    // A snapshot whose cursor is behind, say 12 against 15, may still count messages that were
    // read here, so its count is refused.
    const bool isCurrent = snap.msgID() == local.msgID() && snap.svrIndex() >= before.svrIndex
                           && snap.lastMsgID() >= before.lastMsgID;
    if (!isBare || !isCurrent || snap.unreadCount() == local.unreadCount())
        return false;
    local.setUnreadCount(snap.unreadCount());
    return true;
}

// These fields describe one message and are replaced together. The count, the mention mark, the
// visibility and the progress ids are left to the callers.
void copySnapshotPreview(Session &local, const Session &snap)
{
    local.setMsgContent(snap.msgContent());
    local.setMsgSentStatus(snap.msgSentStatus());
    local.setMsgID(snap.msgID());
    local.setMsgLocalID(snap.msgLocalID());
    local.setMsgIsUndone(snap.msgIsUndone());
    local.setMsgTime(snap.msgTime());
    local.setMsgType(snap.msgType());
    local.setStrTalker(snap.strTalker());
    local.setTalkerUID(snap.talkerUID());
    local.setMsgExtra(snap.msgExtra());
}

/// For a snapshot that is at least as recent as the cached preview.
void mergePreviewAndCount(Session &local, const Session &snap, const SnapshotFacts &facts)
{
    const ClusterID id = local.clusterID();
    // Outside the main chat a snapshot can set the mention mark but not clear it.
    if (facts.isInMainChat(id))
        local.setIsMentionMe(false);
    else if (snap.isMentionMe())
        local.setIsMentionMe(true);

    // The server's count ends at its own preview, so later local messages are added: 3 unread at
    // id 100, with countBetween giving 2 up to the local id 103, makes 5.
    const uint arrivedSince =
        local.msgID() > snap.msgID() ? facts.countBetween(id, snap.msgID(), local.msgID()) : 0;
    local.setUnreadCount(countPlus(snap.unreadCount(), arrivedSince));
    // Equal ids are copied too, which brings in a changed status or undone flag of the same
    // message.
    if (snap.msgID() >= local.msgID())
        copySnapshotPreview(local, snap);
}

} // namespace

SessionPtr adoptSnapshotSession(const SessionPtr &snap, const SnapshotFacts &facts)
{
    // The sender keeps its object and may change it, or send it again, on its own thread.
    if (!isIgnoredReportType(snap->msgType()))
        return std::make_shared<Session>(*snap);
    // Starts from an empty session, because a full copy would bring the report's own preview into
    // the cache.
    auto session = std::make_shared<Session>(snap->clusterID());
    session->setIsVisible(snap->isVisible());
    mergeReportSnapshotSession(*session, *snap, facts.fallbackPreview(snap->clusterID()));
    return session;
}

SnapshotOutcome mergeSnapshotSession(Session &local, const Session &snap, const SnapshotFacts &facts)
{
    SnapshotOutcome outcome;
    const auto setVisible = [&](bool isVisible) {
        outcome.visibilityChanges += local.isVisible() != isVisible ? 1 : 0;
        local.setIsVisible(isVisible);
    };
    // Done before the early returns, so a snapshot that changes nothing else still shows or hides
    // the session.
    setVisible(snap.isVisible());

    if (isIgnoredReportType(snap.msgType())) {
        mergeReportSnapshotSession(local, snap, facts.fallbackPreview(local.clusterID()));
        outcome.isUpdated = true;
        return outcome;
    }
    if (snap.msgID() == 0) {
        outcome.isUpdated = mergeCursorOnly(local, snap);
        logKeptPreview(keptLocalPreview, local, snap);
        return outcome;
    }
    // Must be taken before the preview is merged: that may copy the snapshot's id into the local
    // session, and the later test would then fail.
    const bool hasNewerId = snap.msgID() > local.msgID();
    // Leaves before the progress is raised, so a deleted message neither returns as the preview
    // nor moves the ids.
    if (hasNewerId && facts.isDeleted(local.clusterID(), snap.msgID())) {
        logKeptPreview("[IM_SNAPSHOT_PERSIST] skip deleted msg", local, snap);
        return outcome;
    }

    const ReadProgress before = ReadProgress::of(local);
    raiseProgress(local, snap);
    if (snap.msgTime() < local.msgTime()) {
        // The count is tried first because the call also changes the session; in the other order,
        // a moved id would short-circuit it away.
        outcome.isUpdated = takeCountOfBareSnapshot(local, snap, before) || ReadProgress::of(local) != before;
        if (outcome.isUpdated || outcome.visibilityChanges > 0)
            logMergedProgress(local, snap, before);
        return outcome;
    }

    mergePreviewAndCount(local, snap, facts);
    // A newer message shows the session even when the snapshot itself says hidden.
    if (hasNewerId)
        setVisible(true);
    outcome.isUpdated = true;
    return outcome;
}

} // namespace IxoChatEngine
