/*
 * Pairs a table from cluster to sort key with the rows in key order. A lookup gets the key by id
 * and then bisects for the row, so a row's key and the table's must stay equal.
 */
#include "chatlist/SortedSessions.h"

namespace IxoChatEngine {

void SortedSessions::assign(std::vector<Row> rows)
{
    m_keys.clear(int(rows.size()));
    std::vector<Row> distinct;
    distinct.reserve(rows.size());
    for (Row &row : rows) {
        if (contains(row.key.id))
            continue;
        m_keys.insert(row.key);
        distinct.push_back(std::move(row));
    }
    m_rows = RowBlocks(std::move(distinct));
}

int SortedSessions::indexOf(const ClusterID &id) const
{
    const SortKey *key = m_keys.find(id);
    return key ? m_rows.indexOf(m_rows.find(*key)) : -1;
}

SessionPtr SortedSessions::findSession(const ClusterID &id) const
{
    const SortKey *key = m_keys.find(id);
    return key ? m_rows.sessionAt(m_rows.find(*key)) : nullptr;
}

ChatListDataChange SortedSessions::place(Row row)
{
    ChatListDataChange change{.session = row.session, .clusterId = row.key.id};
    if (SortKey *key = m_keys.find(row.key.id)) {
        // The row is still stored under its old key, so exchange() puts the new key in the table
        // and hands back the old one to find it by.
        const auto old = m_rows.find(std::exchange(*key, row.key));
        change.fromIndex = m_rows.indexOf(old);
        m_rows.take(old);
    } else {
        m_keys.insert(row.key);
    }
    // Counted after the old row is gone: in a list of five, moving row 1 to the end gives index 4,
    // not 5.
    change.toIndex = m_rows.insert(std::move(row));
    change.totalCount = size();
    if (change.fromIndex >= 0)
        change.type =
            change.fromIndex == change.toIndex ? ChatListDataChange::Updated : ChatListDataChange::Moved;
    return change;
}

ChatListDataChange SortedSessions::replace(const SessionPtr &session)
{
    const ClusterID id = session->clusterID();
    // The cluster must be listed, as a missing key would be a null pointer here.
    const auto place = m_rows.find(*m_keys.find(id));
    m_rows.setSessionAt(place, session);
    const int index = m_rows.indexOf(place);
    return {ChatListDataChange::Updated, index, index, session, size(), id};
}

ChatListDataChange SortedSessions::remove(const ClusterID &id)
{
    const auto place = m_rows.find(m_keys.take(id));
    const int index = m_rows.indexOf(place);
    const SessionPtr session = m_rows.take(place);
    return {ChatListDataChange::Removed, index, -1, session, size(), id};
}

} // namespace IxoChatEngine
