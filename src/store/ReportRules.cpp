/*
 * Picks previews that a user may see and folds a session with a hidden report into the local one.
 * The merge drops stale sources, works out the merged numbers, swaps the preview if it shows the
 * report in question, and then writes the numbers.
 */
#include "store/ReportRules.h"

#include <algorithm>

namespace IxoChatEngine {

namespace {

quint64 newestKnownId(const Session &session)
{
    return std::max<quint64>(session.msgID(), session.lastMsgID());
}

bool showsSameReport(const Session &target, const Session &source)
{
    const ChatMsgType type = target.msgType();
    return isIgnoredReportType(type) || (isReportType(type) && target.msgID() == source.msgID())
           || (type == ChatMsgType::LessonReport && source.msgType() == ChatMsgType::HiddenLessonReport);
}

ChatMsgPtr emptyMessageOf(const ClusterID &id)
{
    auto msg = std::make_shared<ChatMsg>();
    msg->setClusterID(id);
    return msg;
}

} // namespace

ChatMsgPtr lastDisplayable(const std::vector<ChatMsgPtr> &msgs, quint64 currentUid)
{
    // Searches from the back, so the newest match is found only if msgs runs from oldest to
    // newest.
    const auto found = std::find_if(msgs.rbegin(), msgs.rend(), [&](const ChatMsgPtr &msg) {
        return msg && !msg->isDeleted() && !msg->isIgnore() && msg->type() != ChatMsgType::LessonReport
               && !isIgnoredReportForUser(msg->type(), msg->talkerUID(), currentUid);
    });
    return found == msgs.rend() ? nullptr : *found;
}

void mergeReportSnapshotSession(Session &target, const Session &source, const ChatMsgPtr &fallback)
{
    if (!isIgnoredReportType(source.msgType()) || newestKnownId(source) < newestKnownId(target))
        return;
    // A source cursor of 0 passes; any other that is behind the target's ends the merge.
    if (source.svrIndex() != 0 && source.svrIndex() < target.svrIndex())
        return;

    // Read before the preview is replaced: the source may be the target.
    const uint unread = std::max(source.unreadCount(), 1U) - 1;
    // The unread count above is clamped before the subtraction because it is unsigned: 3 becomes
    // 2, and 0 stays 0.
    const quint64 cursor = std::max(source.svrIndex(), target.svrIndex());
    const quint64 last = std::max<quint64>(newestKnownId(source), target.lastMsgID());
    const quint64 top = std::max(source.topMsgID(), target.topMsgID());

    // A newer preview stays: with the target at message 60 and the source at 50 with lastMsgID 60,
    // only the numbers below change. A session merged with itself passes, its ids being equal.
    if (target.msgID() == 0 || (showsSameReport(target, source) && target.msgID() <= source.msgID())) {
        target.updateFromChatMsg(fallback ? fallback : emptyMessageOf(target.clusterID()));
    }
    target.setUnreadCount(unread);
    target.setSvrIndex(cursor);
    target.setLastMsgID(last);
    target.setTopMsgID(unread > 0 ? top : 0);
    if (unread == 0)
        target.setIsMentionMe(false);
}

} // namespace IxoChatEngine
