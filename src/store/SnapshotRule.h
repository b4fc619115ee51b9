#pragma once

#include "platform/common/ChatMsg.h"
#include "platform/common/Session.h"
#include "support/Namespaces.h"

#include <functional>

namespace IxoChatEngine {

/// What the merge of one session needs to know beyond the two sessions. It asks only when it has to.
struct SnapshotFacts
{
    /// The preview that stands in for a hidden report; may be null.
    std::function<ChatMsgPtr(const ClusterID &)> fallbackPreview;
    std::function<bool(const ClusterID &, quint64 msgID)> isDeleted;
    std::function<uint(const ClusterID &, quint64 fromID, quint64 toID)> countBetween;
    std::function<bool(const ClusterID &)> isInMainChat;
};

struct SnapshotOutcome
{
    /// Two when the snapshot hides a session and its newer preview shows it again.
    int visibilityChanges = 0;
    /// Something other than the visibility was merged.
    bool isUpdated = false;
};

/// The session to cache for a cluster that had none: a copy of \a snap, unless it shows a hidden report.
SessionPtr adoptSnapshotSession(const SessionPtr &snap, const SnapshotFacts &facts);

/// Merges the server's view \a snap into the cached session \a local.
SnapshotOutcome mergeSnapshotSession(Session &local, const Session &snap, const SnapshotFacts &facts);

} // namespace IxoChatEngine
