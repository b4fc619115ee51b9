#pragma once

#include "platform/Export.h"
#include "platform/common/ClusterID.h"
#include "platform/contacts/ClusterMemberInfo.h"
#include "platform/contacts/ClusterUserConfig.h"

#include <map>
#include <memory>
#include <vector>

namespace IxoEngine {

/// A group or single chat as it was at one moment; a change replaces the whole record.
class IXO_PLATFORM_EXPORT ClusterInfo
{
public:
    struct Fields
    {
        ClusterID id;
        QString name;
        std::vector<ClusterMemberInfo::Fields> members;
        quint64 schoolId = 0;
        quint64 ownerUID = 0;
        /// False for a dissolved cluster.
        bool valid = true;
        /// The two users of a single chat are friends.
        bool friendly = true;
        std::shared_ptr<ClusterUserConfig> userConfig = std::make_shared<ClusterUserConfig>();
    };

    /// The bit of a cluster's member settings that mutes everybody.
    static constexpr quint32 MuteSetting = 0x1;
    static constexpr bool isMute(quint32 globalMemberSettings) { return globalMemberSettings & MuteSetting; }

    explicit ClusterInfo(Fields fields);

    const Fields &fields() const { return m_fields; }
    ClusterID id() const { return m_fields.id; }
    QString name() const { return m_fields.name; }
    quint64 schoolId() const { return m_fields.schoolId; }
    quint64 ownerUID() const { return m_fields.ownerUID; }
    bool isFriendly() const { return m_fields.friendly; }
    std::shared_ptr<ClusterUserConfig> userConfig() const { return m_fields.userConfig; }

    bool isValid() const { return m_fields.valid; }
    /// The cluster is valid and \a uid is still in it.
    bool isValid(quint64 uid) const { return isValid() && hasMember(uid); }

    bool hasMember(quint64 uid) const;
    /// Also a member who has left; null for a stranger.
    std::shared_ptr<ClusterMemberInfo> getMember(quint64 uid) const;
    /// The other side of a single chat.
    std::shared_ptr<ClusterMemberInfo> targetMember(quint64 ownUid) const;
    std::vector<quint64> vaildMmembersUID() const;

private:
    Fields m_fields;
    std::map<quint64, std::shared_ptr<ClusterMemberInfo>> m_members;
};

using ClusterInfoPtr = std::shared_ptr<ClusterInfo>;

} // namespace IxoEngine
