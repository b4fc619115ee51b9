#include "chatlist/SessionOrder.h"

#include <algorithm>

namespace IxoChatEngine {
namespace {

quint32 activityTime(quint32 msgTime, const ChatListDraft &draft)
{
    if (draft.draftTime == 0)
        return msgTime;
    // A cleared draft is no more than past activity: later messages raise the chat again.
    return draft.fragment.isEmpty() ? std::max(draft.draftTime, msgTime) : draft.draftTime;
}

} // namespace

SortKey sortKeyOf(const Session &session, const ChatListDraft &draft)
{
    return {.kind = int(session.fsType()),
            .isTop = session.isTop(),
            .hasTask = session.hasTask(),
            .lessonTime = session.helpTime(),
            .activityTime = activityTime(session.msgTime(), draft),
            .id = session.clusterID()};
}

} // namespace IxoChatEngine
