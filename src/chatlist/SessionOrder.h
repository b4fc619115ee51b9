#pragma once

#include "platform/common/ClusterID.h"
#include "platform/common/Session.h"
#include "support/Namespaces.h"

#include <QTextDocumentFragment>

namespace IxoChatEngine {

struct ChatListDraft
{
    /// When the text last changed; 0 for a chat that never had one.
    quint32 draftTime = 0;
    QTextDocumentFragment fragment;
};

/// All that decides a row's place, read once so that comparing takes no lock.
struct SortKey
{
    int kind = 0;
    bool isTop = false;
    bool hasTask = false;
    /// The start of the next lesson; 0 without one.
    quint32 lessonTime = 0;
    quint32 activityTime = 0;
    ClusterID id;
};

SortKey sortKeyOf(const Session &session, const ChatListDraft &draft);

/// True when \a a is listed before \a b. Keys of different clusters never tie.
inline bool sessionLessThan(const SortKey &a, const SortKey &b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind;
    if (a.isTop != b.isTop)
        return a.isTop;
    if (a.lessonTime != b.lessonTime)
        return a.lessonTime != 0 && (b.lessonTime == 0 || a.lessonTime < b.lessonTime);
    if (a.hasTask != b.hasTask)
        return a.hasTask;
    if (a.activityTime != b.activityTime)
        return a.activityTime > b.activityTime;
    return a.id > b.id;
}

} // namespace IxoChatEngine
