#pragma once

#include "platform/common/ChatMsg.h"
#include "platform/common/Session.h"
#include "support/Namespaces.h"

namespace IxoChatEngine {

/// The form that a report takes for a viewer who may not see it.
constexpr bool isIgnoredReportType(ChatMsgType type)
{
    return type == ChatMsgType::HiddenLessonReport || type == ChatMsgType::HiddenOwnReport;
}

constexpr bool isReportType(ChatMsgType type)
{
    return type == ChatMsgType::LessonReport || type == ChatMsgType::OwnReport || isIgnoredReportType(type);
}

/// True for a sender-only report that \a currentUid did not send.
constexpr bool isIgnoredReportForUser(ChatMsgType type, quint64 talkerUid, quint64 currentUid)
{
    return (type == ChatMsgType::OwnReport || type == ChatMsgType::HiddenOwnReport)
           && (currentUid == 0 || currentUid != talkerUid);
}

/// How many stored messages are searched for the preview that stands in for a hidden report.
inline constexpr int fallbackPreviewDepth = 30;

/// The last of \a msgs that \a currentUid may see as a preview, or null.
ChatMsgPtr lastDisplayable(const std::vector<ChatMsgPtr> &msgs, quint64 currentUid);

/// Merges \a source, whose preview is a report hidden from the user, into \a target, which may be the same
/// session. The report is not counted, and \a fallback (or nothing, when null) is shown in its place.
void mergeReportSnapshotSession(Session &target, const Session &source, const ChatMsgPtr &fallback);

} // namespace IxoChatEngine
