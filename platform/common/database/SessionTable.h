#pragma once

#include "platform/common/Session.h"
#include "platform/common/database/Connection.h"

namespace IxoEngine::Database {

/// The stored sessions, one for each cluster.
class SessionTable
{
public:
    explicit SessionTable(Connection &connection);

    void save(const SessionFields &row);
    void show(const ClusterID &id);
    void zeroUnreadIfHidden(const ClusterID &id);
    /// Only if the preview is the message \a localID.
    void setPreviewStatus(const ClusterID &id, quint64 localID, SentStatus status);
    void erase(const ClusterID &id);

    SessionPtr find(const ClusterID &id);
    Sessions all(bool includeHidden);

private:
    Connection &m_connection;
};

} // namespace IxoEngine::Database
