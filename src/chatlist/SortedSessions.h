#pragma once

#include "IxoChatEngine/ChatListData.h"
#include "chatlist/KeyTable.h"
#include "chatlist/RowBlocks.h"

namespace IxoChatEngine {

/// The rows in display order, one for each cluster. Every change returns the record that describes it.
class SortedSessions
{
public:
    /// Of several rows of one cluster, the first is kept.
    void assign(std::vector<Row> rows);

    int size() const { return m_rows.size(); }
    bool contains(const ClusterID &id) const { return m_keys.find(id); }
    /// -1 when not listed.
    int indexOf(const ClusterID &id) const;
    /// Null when not listed.
    SessionPtr findSession(const ClusterID &id) const;
    Sessions slice(int start, int count) const { return m_rows.slice(start, count); }
    Sessions all() const { return slice(0, size()); }

    /// Puts the row at the place of its key, instead of its cluster's row if there is one.
    ChatListDataChange place(Row row);
    /// Exchanges the session of a listed cluster. The row keeps its place, and the key that gave it.
    ChatListDataChange replace(const SessionPtr &session);
    /// \a id is listed.
    ChatListDataChange remove(const ClusterID &id);

private:
    RowBlocks m_rows;
    KeyTable m_keys;
};

} // namespace IxoChatEngine
