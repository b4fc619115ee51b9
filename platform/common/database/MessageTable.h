#pragma once

#include "platform/common/ChatMsg.h"
#include "platform/common/database/Connection.h"

#include <functional>
#include <optional>

namespace IxoEngine::Database {

/// The stored messages.
///
/// A conversation is ordered by (position, pending). A message with a server id has that id as its position
/// and pending 0. One without stands behind the newest id known when it was written, and pending grows with
/// each.
class MessageTable
{
public:
    using Row = ChatMsgFields;

    explicit MessageTable(Connection &connection);

    /// Inserts or replaces. \a newestKnownId is asked only for a message without a server id.
    void save(ChatMsg &msg, const std::function<quint64()> &newestKnownId);
    void acknowledge(Row row);
    /// Writes back a row that was read from this table.
    void update(const Row &row);
    void erase(quint64 localID);
    void eraseAll();

    std::optional<Row> byLocalID(const ClusterID &id, quint64 localID);
    std::optional<Row> byMsgID(const ClusterID &id, quint64 msgID);
    /// By server id if \a key has one that is stored, else by local id.
    std::optional<Row> find(const Row &key);
    std::optional<Row> byNoticeContentID(const ClusterID &id, quint64 contentID);
    std::optional<Row> lastShown(const ClusterID &id);
    bool contains(const ClusterID &id, quint64 msgID);

    std::vector<ChatMsgPtr> range(const ClusterID &id, quint64 first, quint64 last);
    std::vector<ChatMsgPtr> page(const ClusterID &id, int limit, quint64 last);
    uint countUnread(const ClusterID &id, quint64 after, quint64 last, quint64 readerUid);
    std::vector<quint64> mentions(const ClusterID &id, quint64 first);

private:
    struct Place
    {
        Ordered position;
        quint64 pending = 0;
    };

    void savePending(const Row &row, quint64 newestKnownId);
    std::optional<Place> placeOf(quint64 localID);
    bool write(const char *sql, const Row &row, Place place);
    void replace(const Row &row, Place place);

    Connection &m_connection;
};

} // namespace IxoEngine::Database
