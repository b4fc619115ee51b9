/*
 * Picks the chat to open next from the rows in the order given, and logs rows for diagnosis. Muted
 * rows are passed over, but an unread row without cluster information and with only a fake name
 * ends the search with no result. Diagnostics add log lines to the same search and don't change
 * its answer.
 */
#include "chatlist/UnreadPoll.h"

#include "platform/contacts/ContactsEngine.h"
#include "support/Logging.h"

namespace IxoChatEngine {
namespace {

constexpr std::size_t alwaysLoggedRows = 12;

std::optional<ClusterID> firstPollTarget(const Sessions &rows, bool diagnostics)
{
    const ContactsEngine *contacts = ContactsEngine::instance();
    for (const SessionPtr &row : rows) {
        if (row->unreadCount() == 0)
            continue;

        const ClusterID id = row->clusterID();
        const auto info = contacts->getClusterInfo(id, false);
        const auto config = info ? info->userConfig() : nullptr;
        // A cluster without information or without a user configuration counts as not muted.
        const bool muted = config && config->isMsgFree();
        // Logged before the muted test, so that muted rows show up in the log as well.
        if (diagnostics) {
            qCInfo(lcChatList) << "[IM_UNREAD_DIAG] poll-candidate" << id.toString()
                               << "unread:" << row->unreadCount() << "visible:" << row->isVisible()
                               << "clusterFound:" << bool(info) << "fakeName:" << contacts->isFakeName(id)
                               << "muted:" << muted;
        }
        if (muted)
            continue;
        if (info || !contacts->isFakeName(id))
            return id;
        if (diagnostics)
            qCInfo(lcChatList) << "[IM_UNREAD_DIAG] poll-stop-missing-cluster" << id.toString();
        // Given four rows, one read, one muted, one placeholder and one unread, the first two are
        // skipped, the third stops here, and the fourth is never looked at.
        break;
    }
    return std::nullopt;
}

} // namespace

std::optional<ClusterID> nextUnreadChat(const Sessions &rows)
{
    if (!unreadDiagnosticsEnabled())
        return firstPollTarget(rows, false);

    qCInfo(lcChatList) << "[IM_UNREAD_DIAG] poll-begin" << rows.size();
    const auto target = firstPollTarget(rows, true);
    if (target)
        qCInfo(lcChatList) << "[IM_UNREAD_DIAG] poll-open" << target->toString();
    else
        qCInfo(lcChatList) << "[IM_UNREAD_DIAG] poll-no-target";
    return target;
}

void logSortedRows(const Sessions &rows)
{
    if (!unreadDiagnosticsEnabled())
        return;

    for (std::size_t index = 0; index < rows.size(); ++index) {
        const Session &row = *rows[index];
        // Rows 0 to 11 are logged whatever their state, row 12 and later only when unread.
        if (index >= alwaysLoggedRows && row.unreadCount() == 0)
            continue;
        qCInfo(lcChatList) << "[IM_UNREAD_DIAG] sorted-row" << index << row.clusterID().toString()
                           << "unread:" << row.unreadCount() << "type:" << int(row.msgType())
                           << "visible:" << row.isVisible() << "top:" << row.isTop()
                           << "helpTime:" << row.helpTime() << "hasTask:" << row.hasTask()
                           << "time:" << row.msgTime();
    }
    qCInfo(lcChatList) << "[IM_UNREAD_DIAG] sorted-total" << rows.size();
}

} // namespace IxoChatEngine
