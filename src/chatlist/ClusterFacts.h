#pragma once

#include "platform/common/ClusterID.h"
#include "platform/contacts/ClusterUserConfig.h"
#include "support/Namespaces.h"

#include <memory>
#include <optional>

namespace IxoChatEngine {

// What the contacts engine holds on a cluster right now; nothing here fetches.

/// Null when it holds none.
std::shared_ptr<ClusterUserConfig> userConfigOf(const ClusterID &id);
/// The other user of a single chat.
std::optional<quint64> peerOf(const ClusterID &id);

enum class Membership {
    Unknown,
    Member,
    Outsider
};
Membership ownMembership(const ClusterID &id);

} // namespace IxoChatEngine
