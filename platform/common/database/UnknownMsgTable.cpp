/*
 * Queues undecoded message bodies in SQLite and hands them out in pages by ascending id.
 */
#include "platform/common/database/UnknownMsgTable.h"

namespace IxoEngine::Database {

UnknownMsgTable::UnknownMsgTable(Connection &connection) : m_connection(connection)
{
    m_connection.exec(R"(
        CREATE TABLE IF NOT EXISTS unknown_messages (
            id INTEGER PRIMARY KEY AUTOINCREMENT, cluster_id INTEGER, cluster_type INTEGER, msg_id INTEGER,
            type INTEGER, source INTEGER, command INTEGER, length INTEGER, data BLOB,
            UNIQUE (cluster_id, cluster_type, msg_id, source)))");
}

void UnknownMsgTable::save(const UnknownMsgRecord &record)
{
    // The NULL id takes the next AUTOINCREMENT number. Saving the same message from the same
    // source again deletes the old record and adds one with a higher id, so it moves to the end.
    m_connection.run("REPLACE INTO unknown_messages VALUES (NULL, ?, ?, ?, ?, ?, ?, ?, ?)", record.clusterId,
                     record.msgID, record.msgType, record.source, record.command, record.length, record.data);
}

void UnknownMsgTable::erase(uint id)
{
    m_connection.run("DELETE FROM unknown_messages WHERE id = ?", id);
}

void UnknownMsgTable::eraseAll()
{
    m_connection.run("DELETE FROM unknown_messages");
}

std::vector<UnknownMsgRecord> UnknownMsgTable::page(uint afterId, uint count)
{
    // Paging starts after 0 and goes on after the last id returned: if that was 5, the next call
    // passes 5. Erasing records in between shifts nothing, as it would with an offset.
    Query query =
        m_connection.query("SELECT * FROM unknown_messages WHERE id > ? ORDER BY id LIMIT ?", afterId, count);
    std::vector<UnknownMsgRecord> records;
    while (query.nextRow()) {
        UnknownMsgRecord &record = records.emplace_back();
        query.read(record.id, record.clusterId, record.msgID, record.msgType, record.source, record.command,
                   record.length, record.data);
    }
    return records;
}

} // namespace IxoEngine::Database
