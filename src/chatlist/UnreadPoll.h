#pragma once

#include "platform/common/ClusterID.h"
#include "platform/common/Session.h"
#include "support/Namespaces.h"

#include <optional>

namespace IxoChatEngine {

/// The first of \a rows that is unread and not muted. The search ends at one that is only a placeholder.
std::optional<ClusterID> nextUnreadChat(const Sessions &rows);

/// Logs the top and the unread rows, when the unread diagnostics are on.
void logSortedRows(const Sessions &rows);

} // namespace IxoChatEngine
