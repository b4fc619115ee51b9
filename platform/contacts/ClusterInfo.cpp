/*
 * Indexes a cluster's members by uid once, on construction, and answers member lookups from that
 * map.
 */
#include "platform/contacts/ClusterInfo.h"

namespace IxoEngine {

ClusterInfo::ClusterInfo(Fields fields) : m_fields(std::move(fields))
{
    // Reads m_fields because the parameter has been moved from. Of two members with the same id
    // the later one wins.
    for (const auto &member : m_fields.members)
        m_members[member.id] = std::make_shared<ClusterMemberInfo>(member);
}

bool ClusterInfo::hasMember(quint64 uid) const
{
    const auto member = getMember(uid);
    return member && !member->invalid();
}

std::shared_ptr<ClusterMemberInfo> ClusterInfo::getMember(quint64 uid) const
{
    const auto found = m_members.find(uid);
    return found == m_members.end() ? nullptr : found->second;
}

std::shared_ptr<ClusterMemberInfo> ClusterInfo::targetMember(quint64 ownUid) const
{
    if (id().type() != ClusterType::Single)
        return nullptr;
    // The first uid other than ownUid wins: members 5 and 9 give 9 for own uid 5. A partner who
    // has left still counts.
    for (const auto &[uid, member] : m_members) {
        if (uid != ownUid)
            return member;
    }
    return nullptr;
}

std::vector<quint64> ClusterInfo::vaildMmembersUID() const
{
    std::vector<quint64> uids;
    for (const auto &[uid, member] : m_members) {
        if (!member->invalid())
            uids.push_back(uid);
    }
    return uids;
}

} // namespace IxoEngine
