#pragma once

#include "platform/common/Session.h"
#include "support/Namespaces.h"

#include <QHash>

namespace IxoChatEngine {

/// One session for each cluster, in the order of their arrival. Its owner guards it.
class SessionCache
{
public:
    const Sessions &all() const { return m_ordered; }
    /// Null when there is none.
    SessionPtr find(const ClusterID &id) const { return m_byCluster.value(id); }

    /// The cluster must not have a session yet.
    void append(const SessionPtr &session);
    /// Returns the sessions that were there.
    Sessions remove(const std::vector<ClusterID> &ids);

private:
    Sessions m_ordered;
    QHash<ClusterID, SessionPtr> m_byCluster;
};

} // namespace IxoChatEngine
