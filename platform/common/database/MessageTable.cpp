/*
 * Stores chat messages in one SQLite table and answers the queries for history, unread counts and
 * mentions. Inserts end in write(), which derives the filter columns from the message's fields;
 * whole messages are read back through readMessage(). A message without a server id enters through
 * savePending() at a provisional place, and acknowledge() or a later save() moves it to the place
 * of its server id. These moves rest on REPLACE, which deletes the rows that collide by place or
 * by local id before it inserts the new one.
 */
#include "platform/common/database/MessageTable.h"

#include "platform/common/JsonText.h"
#include "platform/common/LocalId.h"
#include "platform/common/MessageMarks.h"

#include <QtEndian>

#include <algorithm>

// Macros, so that each statement is one literal.
#define IXO_MESSAGE_COLUMNS                                                                                  \
    "cluster_id, cluster_type, local_id, position, pending, quote_id, talker_uid, talker, content, extra, "  \
    "push_content, mentions, time, type, sent_status, is_removed, flags"
// The column order is shared with the arguments of write() and the reads in readMessage(), so a
// column added here has to be added there at the same spot. A ClusterID supplies the first two
// values.
#define IXO_INTO_MESSAGES                                                                                    \
    " INTO messages (" IXO_MESSAGE_COLUMNS ", is_shown, is_unread, is_mention, notice_id)"                   \
    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
// Ends in AND, so a condition has to follow; a query with none of its own appends 1. The first two
// parameters come from a ClusterID.
#define IXO_IN_CLUSTER " FROM messages WHERE cluster_id = ? AND cluster_type = ? AND "
#define IXO_SELECT_MESSAGES "SELECT " IXO_MESSAGE_COLUMNS IXO_IN_CLUSTER

namespace IxoEngine::Database {
namespace {

// The columns after "flags" follow from the others and are there for the queries. The rows are kept in the
// order of their conversations, so that a page of history lies on a few neighbouring pages of the file
// however long the other conversations are.
constexpr char messageSchema[] = R"(
    CREATE TABLE IF NOT EXISTS messages (
        local_id INTEGER NOT NULL UNIQUE, cluster_id INTEGER, cluster_type INTEGER, position INTEGER,
        pending INTEGER, quote_id INTEGER, talker_uid INTEGER, talker TEXT, content TEXT, extra TEXT,
        push_content TEXT, mentions BLOB, time INTEGER, type INTEGER, sent_status INTEGER, is_removed INTEGER,
        flags INTEGER, is_shown INTEGER, is_unread INTEGER, is_mention INTEGER, notice_id INTEGER,
        PRIMARY KEY (cluster_id, cluster_type, position, pending)) WITHOUT ROWID;
    CREATE INDEX IF NOT EXISTS messages_mentioning ON messages (cluster_id, cluster_type, position)
        WHERE is_mention = 1;
    CREATE INDEX IF NOT EXISTS messages_by_notice ON messages (cluster_id, cluster_type, notice_id)
        WHERE notice_id <> 0;
    CREATE INDEX IF NOT EXISTS messages_sending ON messages (sent_status) WHERE sent_status = 0;
)";

// Writes eight bytes for each uid in little-endian order, so the blob doesn't depend on the
// machine's byte order. Three uids give 24 bytes, none gives an empty blob.
QByteArray packMentions(const std::vector<quint64> &uids)
{
    QByteArray bytes(int(uids.size() * sizeof(quint64)), Qt::Uninitialized);
    for (size_t i = 0; i < uids.size(); ++i)
        qToLittleEndian(uids[i], bytes.data() + i * sizeof(quint64));
    return bytes;
}

std::vector<quint64> unpackMentions(const QByteArray &bytes)
{
    // The division drops an incomplete tail: 20 bytes give two uids, and the last four bytes are
    // ignored.
    std::vector<quint64> uids(bytes.size() / sizeof(quint64));
    for (size_t i = 0; i < uids.size(); ++i)
        uids[i] = qFromLittleEndian<quint64>(bytes.constData() + i * sizeof(quint64));
    return uids;
}

// Other types get 0, and so does a notice whose content id isn't a number, since toULongLong()
// returns 0 on failure. Rows with 0 stay out of the messages_by_notice index.
quint64 noticeIdOf(const ChatMsgFields &row)
{
    return row.type == ChatMsgType::Notice ? JsonText::value(row.extra, ExtraKey::ContentID).toULongLong()
                                           : 0;
}

ChatMsgFields readMessage(Query &query)
{
    ChatMsgFields row;
    Ordered position;
    quint64 pending = 0;
    QByteArray mentions;
    int flags = 0;
    query.read(row.clusterID, row.localID, position, pending, row.quoteMsgID, row.talkerUID, row.strTalker,
               row.content, row.extra, row.pushContent, mentions, row.time, row.type, row.sentStatus,
               row.isRemoved, flags);
    // The position of a pending row is the id it stands behind, not its own, so it must not be
    // reported as a server id.
    row.msgID = pending == 0 ? position.id : 0;
    row.mentions = unpackMentions(mentions);
    // The flags have to be named in the order of the packFlags() call in write().
    unpackFlags(flags, row.isMentionMe, row.isUndone, row.isShielded, row.isWeakUnread, row.isWeakDisplay,
                row.isMessageTop);
    return row;
}

std::optional<ChatMsgFields> firstMessage(Query query)
{
    return query.nextRow() ? std::optional(readMessage(query)) : std::nullopt;
}

std::vector<ChatMsgPtr> allMessages(Query query)
{
    std::vector<ChatMsgPtr> msgs;
    while (query.nextRow())
        msgs.push_back(std::make_shared<ChatMsg>(readMessage(query)));
    return msgs;
}

/// What the server's copy of a message cannot know. Whether it is hidden is the server's to say.
void keepLocalState(ChatMsgFields &copy, const ChatMsgFields &stored)
{
    copy.localID = stored.localID;
    copy.extra = JsonText::merged(copy.extra, MessageMarks::withoutShield(stored.extra));
    // A flag set on either side stays set: a message removed here stays removed when the server
    // delivers it again.
    copy.isRemoved |= stored.isRemoved;
    copy.isUndone |= stored.isUndone;
    copy.isWeakUnread |= stored.isWeakUnread;
    copy.isWeakDisplay |= stored.isWeakDisplay;
    copy.isMessageTop |= stored.isMessageTop;
}

} // namespace

MessageTable::MessageTable(Connection &connection) : m_connection(connection)
{
    // The update below compares with a literal 0, as the condition of the messages_sending index
    // does, so SQLite can find the rows through that index.
    m_connection.exec(messageSchema);
    // Nobody waits for the acknowledgements of an earlier run.
    m_connection.run("UPDATE messages SET sent_status = ? WHERE sent_status = 0", SentStatus::Failed);

    // The highest stored local id goes to LocalId, which also hands out the pending numbers in
    // savePending(). On an empty table max() still gives one row, holding NULL.
    Query highest = m_connection.query("SELECT max(local_id) FROM messages");
    quint64 localID = 0;
    if (highest.nextRow())
        highest.read(localID);
    LocalId::reserve(localID);
}

void MessageTable::save(ChatMsg &msg, const std::function<quint64()> &newestKnownId)
{
    Row row = msg.fields();
    if (row.msgID == 0) {
        savePending(row, newestKnownId());
        return;
    }
    const Place place{{row.msgID}};
    // IGNORE skips the insert when the place or the local id is taken, and write() then returns
    // false. A message that is new in both respects needs no lookup.
    if (write("INSERT OR IGNORE" IXO_INTO_MESSAGES, row, place))
        return;
    if (const auto stored = byMsgID(row.clusterID, row.msgID); stored && stored->localID != row.localID) {
        // The object is about to take over the stored local id, so REPLACE would no longer hit a
        // row under its old one. With a pending row under local id 9, and server id 23 stored
        // under local id 5, the object becomes 5 and row 9 would remain as a second copy.
        erase(row.localID);
        msg.change([&](Row &own) {
            keepLocalState(own, *stored);
            row = own;
        });
    }
    replace(row, place);
}

void MessageTable::savePending(const Row &row, quint64 newestKnownId)
{
    // A resend deletes its message first, and so moves it to the end.
    if (const auto stored = byLocalID(row.clusterID, row.localID); stored && !stored->isRemoved) {
        update(row);
        return;
    }
    Ordered newest;
    // Pending rows count here too, so a new one never goes to a position before an older one.
    if (Query query = m_connection.query("SELECT position" IXO_IN_CLUSTER "1 ORDER BY position DESC LIMIT 1",
                                         row.clusterID);
        query.nextRow()) {
        query.read(newest);
    }
    // The larger id wins, so the message sorts behind all that is known. With 20 stored and 25
    // known to the caller it goes to position 25, after message 25, whose pending is 0, and before
    // message 26.
    replace(row, {{std::max(newest.id, newestKnownId)}, LocalId::next()});
}

void MessageTable::acknowledge(Row row)
{
    if (const auto stored = byLocalID(row.clusterID, row.localID)) {
        // The acknowledged object was read when the message was sent; what was stored since is newer.
        row.extra = JsonText::merged(row.extra, stored->extra);
        row.isRemoved |= stored->isRemoved;
    }
    // The same server id may already be stored under another local id. That row is about to be
    // replaced, so its state is merged in first.
    if (const auto twin = byMsgID(row.clusterID, row.msgID); twin && twin->localID != row.localID) {
        row.extra = JsonText::merged(twin->extra, row.extra);
        row.isUndone |= twin->isUndone;
        row.isShielded |= twin->isShielded;
    }
    row.sentStatus = SentStatus::Sent;
    // Without a server id the message keeps its provisional place. With one it moves: local id 6
    // at (20, 7), acknowledged as 23, goes to (23, 0), and REPLACE deletes both the old row, by
    // its local id, and a twin, by its place.
    if (row.msgID == 0)
        update(row);
    else
        replace(row, {{row.msgID}});
}

void MessageTable::update(const Row &row)
{
    // Does nothing if the row has been erased meanwhile, so a late write doesn't bring a message
    // back.
    if (const auto place = placeOf(row.localID))
        replace(row, *place);
}

void MessageTable::erase(quint64 localID)
{
    m_connection.run("DELETE FROM messages WHERE local_id = ?", localID);
}

void MessageTable::eraseAll()
{
    m_connection.run("DELETE FROM messages");
}

std::optional<MessageTable::Row> MessageTable::byLocalID(const ClusterID &id, quint64 localID)
{
    return firstMessage(m_connection.query(IXO_SELECT_MESSAGES "local_id = ?", id, localID));
}

std::optional<MessageTable::Row> MessageTable::byMsgID(const ClusterID &id, quint64 msgID)
{
    // The test for pending keeps out the messages that merely stand behind msgID.
    return firstMessage(
        m_connection.query(IXO_SELECT_MESSAGES "position = ? AND pending = 0", id, Ordered{msgID}));
}

std::optional<MessageTable::Row> MessageTable::find(const Row &key)
{
    auto row = byMsgID(key.clusterID, key.msgID);
    return row ? row : byLocalID(key.clusterID, key.localID);
}

std::optional<MessageTable::Row> MessageTable::byNoticeContentID(const ClusterID &id, quint64 contentID)
{
    // Repeats the condition of the partial index so that SQLite can use it. A content id of 0
    // therefore finds nothing; of several matches the highest local id wins.
    return firstMessage(m_connection.query(IXO_SELECT_MESSAGES
                                           "notice_id <> 0 AND notice_id = ? ORDER BY local_id DESC LIMIT 1",
                                           id, contentID));
}

std::optional<MessageTable::Row> MessageTable::lastShown(const ClusterID &id)
{
    return firstMessage(
        m_connection.query(IXO_SELECT_MESSAGES "is_shown ORDER BY position DESC, pending DESC LIMIT 1", id));
}

bool MessageTable::contains(const ClusterID &id, quint64 msgID)
{
    return m_connection.query("SELECT 1" IXO_IN_CLUSTER "position = ? AND pending = 0", id, Ordered{msgID})
        .nextRow();
}

std::vector<ChatMsgPtr> MessageTable::range(const ClusterID &id, quint64 first, quint64 last)
{
    // Pending rows that stand behind last lie outside the range. From 10 to 20, a pending row at
    // position 15 is included and one at position 20 isn't. ?4 is numbered because it is used
    // twice; 1 and 2 belong to the cluster.
    return allMessages(m_connection.query(IXO_SELECT_MESSAGES
                                          "position BETWEEN ?3 AND ?4 AND (position < ?4 OR pending = 0)"
                                          " AND NOT is_removed ORDER BY position, pending",
                                          id, Ordered{first}, Ordered{last}));
}

std::vector<ChatMsgPtr> MessageTable::page(const ClusterID &id, int limit, quint64 last)
{
    // Reads the newest rows first so that LIMIT cuts off the old end, then turns them around.
    // SQLite takes a negative LIMIT as no limit, hence the clamp to 0.
    auto msgs = allMessages(m_connection.query(
        IXO_SELECT_MESSAGES "position <= ? AND NOT is_removed ORDER BY position DESC, pending DESC LIMIT ?",
        id, Ordered{last}, std::max(limit, 0)));
    std::ranges::reverse(msgs);
    return msgs;
}

uint MessageTable::countUnread(const ClusterID &id, quint64 after, quint64 last, quint64 readerUid)
{
    // The lower bound is exclusive: after 10 up to 12 looks at 11 and 12. Pending messages and the
    // reader's own don't count.
    Query query = m_connection.query("SELECT count(*)" IXO_IN_CLUSTER
                                     "position > ? AND position <= ? AND pending = 0 AND is_unread"
                                     " AND talker_uid <> ?",
                                     id, Ordered{after}, Ordered{last}, readerUid);
    uint count = 0;
    if (query.nextRow())
        query.read(count);
    return count;
}

std::vector<quint64> MessageTable::mentions(const ClusterID &id, quint64 first)
{
    // INDEXED BY makes the statement fail rather than scan if the index can't serve it, so
    // is_mention = 1 has to stay as it is in the index. write() sets that column only where
    // pending is 0, so each position found is a server id.
    Query query = m_connection.query("SELECT position FROM messages INDEXED BY messages_mentioning"
                                     " WHERE cluster_id = ? AND cluster_type = ? AND is_mention = 1"
                                     " AND position >= ? ORDER BY position",
                                     id, Ordered{first});
    std::vector<quint64> msgIDs;
    for (Ordered position; query.nextRow(); msgIDs.push_back(position.id))
        query.read(position);
    return msgIDs;
}

std::optional<MessageTable::Place> MessageTable::placeOf(quint64 localID)
{
    Query query = m_connection.query("SELECT position, pending FROM messages WHERE local_id = ?", localID);
    if (!query.nextRow())
        return std::nullopt;
    Place place;
    query.read(place.position, place.pending);
    return place;
}

bool MessageTable::write(const char *sql, const Row &row, Place place)
{
    const int flags = packFlags(row.isMentionMe, row.isUndone, row.isShielded, row.isWeakUnread,
                                row.isWeakDisplay, row.isMessageTop);
    // The next two columns build on this one, so a removed or shielded message is neither unread
    // nor a mention. A weak message can be shown without being unread.
    const bool isShown = !row.isRemoved && !row.isShielded && !isIgnoredType(row.type);
    const bool isUnread = isShown && !row.isWeakUnread && !row.isWeakDisplay;
    const bool isMention = isShown && row.isMentionMe && !row.isUndone && place.pending == 0;
    return m_connection.run(sql, row.clusterID, row.localID, place.position, place.pending, row.quoteMsgID,
                            row.talkerUID, row.strTalker, row.content, row.extra, row.pushContent,
                            packMentions(row.mentions), row.time, row.type, row.sentStatus, row.isRemoved,
                            flags, isShown, isUnread, isMention, noticeIdOf(row))
           > 0;
}

void MessageTable::replace(const Row &row, Place place)
{
    write("REPLACE" IXO_INTO_MESSAGES, row, place);
}

} // namespace IxoEngine::Database
