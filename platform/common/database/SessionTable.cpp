/*
 * Keeps one row per cluster for the session list, with the preview message, the unread count and
 * the visibility. save() and readSession() pass the fields by position in the order of the schema,
 * so the three have to change together. The narrower updates touch a single column and do nothing
 * for a cluster that has no row.
 */
#include "platform/common/database/SessionTable.h"

namespace IxoEngine::Database {
namespace {

constexpr char sessionSchema[] = R"(
    CREATE TABLE IF NOT EXISTS sessions (
        cluster_id INTEGER, cluster_type INTEGER, msg_id INTEGER, local_id INTEGER, type INTEGER, time INTEGER,
        content TEXT, extra TEXT, sent_status INTEGER, talker_uid INTEGER, talker TEXT, unread INTEGER,
        read_cursor INTEGER, last_id INTEGER, top_id INTEGER, is_visible INTEGER, flags INTEGER,
        PRIMARY KEY (cluster_id, cluster_type)) WITHOUT ROWID;
)";

SessionPtr readSession(Query &query)
{
    SessionFields row;
    int flags = 0;
    query.read(row.clusterID, row.msgID, row.msgLocalID, row.msgType, row.msgTime, row.msgContent,
               row.msgExtra, row.msgSentStatus, row.talkerUID, row.strTalker, row.unreadCount, row.svrIndex,
               row.lastMsgID, row.topMsgID, row.isVisible, flags);
    // The flags have to be named in the order in which save() packs them.
    unpackFlags(flags, row.msgIsUndone, row.isMentionMe);
    return std::make_shared<Session>(std::move(row));
}

} // namespace

SessionTable::SessionTable(Connection &connection) : m_connection(connection)
{
    m_connection.exec(sessionSchema);
    // Nobody waits for the acknowledgements of an earlier run.
    m_connection.run("UPDATE sessions SET sent_status = ? WHERE sent_status = ?", SentStatus::Failed,
                     SentStatus::Sending);
}

void SessionTable::save(const SessionFields &row)
{
    // Replaces the whole row, so a field left at its default overwrites what was stored.
    m_connection.run("REPLACE INTO sessions VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     row.clusterID, row.msgID, row.msgLocalID, row.msgType, row.msgTime, row.msgContent,
                     row.msgExtra, row.msgSentStatus, row.talkerUID, row.strTalker, row.unreadCount,
                     row.svrIndex, row.lastMsgID, row.topMsgID, row.isVisible,
                     packFlags(row.msgIsUndone, row.isMentionMe));
}

void SessionTable::show(const ClusterID &id)
{
    m_connection.run("UPDATE sessions SET is_visible = 1 WHERE cluster_id = ? AND cluster_type = ?", id);
}

void SessionTable::zeroUnreadIfHidden(const ClusterID &id)
{
    // The test for visibility is part of the statement, so a session that has been shown by then
    // keeps its count.
    m_connection.run(
        "UPDATE sessions SET unread = 0 WHERE cluster_id = ? AND cluster_type = ? AND NOT is_visible", id);
}

void SessionTable::setPreviewStatus(const ClusterID &id, quint64 localID, SentStatus status)
{
    // Matching local_id keeps the status of another message off the preview: with 12 in the
    // preview, a status for 11 changes nothing.
    m_connection.run(
        "UPDATE sessions SET sent_status = ? WHERE cluster_id = ? AND cluster_type = ? AND local_id = ?",
        status, id, localID);
}

void SessionTable::erase(const ClusterID &id)
{
    m_connection.run("DELETE FROM sessions WHERE cluster_id = ? AND cluster_type = ?", id);
}

SessionPtr SessionTable::find(const ClusterID &id)
{
    Query query = m_connection.query("SELECT * FROM sessions WHERE cluster_id = ? AND cluster_type = ?", id);
    return query.nextRow() ? readSession(query) : nullptr;
}

Sessions SessionTable::all(bool includeHidden)
{
    // A true parameter satisfies the condition for every row, a false one leaves the visible ones.
    // No order is asked for, so callers can't rely on one.
    Query query = m_connection.query("SELECT * FROM sessions WHERE is_visible OR ?", includeHidden);
    Sessions sessions;
    while (query.nextRow())
        sessions.push_back(readSession(query));
    return sessions;
}

} // namespace IxoEngine::Database
