/*
 * Reads what the contacts engine hands out for a cluster at this moment and turns an absent info,
 * member or config into null, nullopt or Unknown, so callers need no null checks on the info
 * itself.
 */
#include "chatlist/ClusterFacts.h"

#include "platform/contacts/ContactsEngine.h"
#include "platform/core/CoreEngine.h"

#include <algorithm>

namespace IxoChatEngine {

std::shared_ptr<ClusterUserConfig> userConfigOf(const ClusterID &id)
{
    const auto info = ContactsEngine::instance()->getClusterInfo(id, false);
    return info ? info->userConfig() : nullptr;
}

std::optional<quint64> peerOf(const ClusterID &id)
{
    const auto info = ContactsEngine::instance()->getClusterInfo(id, false);
    const auto peer = info ? info->targetMember(CoreEngine::instance()->getCurrentUid()) : nullptr;
    return peer ? std::optional(peer->id()) : std::nullopt;
}

Membership ownMembership(const ClusterID &id)
{
    const auto info = ContactsEngine::instance()->getClusterInfo(id, false);
    // Kept apart from Outsider, because CourseRows turns courses away and removes rows on Outsider
    // alone.
    if (!info)
        return Membership::Unknown;
    const std::vector<quint64> members = info->vaildMmembersUID();
    const auto own = std::find(members.begin(), members.end(), CoreEngine::instance()->getCurrentUid());
    return own == members.end() ? Membership::Outsider : Membership::Member;
}

} // namespace IxoChatEngine
