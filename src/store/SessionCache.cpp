/*
 * Keeps a list for order and a hash for lookup over the same session objects, changed together.
 */
#include "store/SessionCache.h"

namespace IxoChatEngine {

void SessionCache::append(const SessionPtr &session)
{
    m_ordered.push_back(session);
    m_byCluster.insert(session->clusterID(), session);
}

Sessions SessionCache::remove(const std::vector<ClusterID> &ids)
{
    Sessions removed;
    for (const ClusterID &id : ids) {
        if (SessionPtr session = m_byCluster.take(id))
            removed.push_back(std::move(session));
    }
    // Relies on the hash having lost the ids already; one pass then drops them from the list.
    std::erase_if(m_ordered,
                  [&](const SessionPtr &session) { return !m_byCluster.contains(session->clusterID()); });
    return removed;
}

} // namespace IxoChatEngine
