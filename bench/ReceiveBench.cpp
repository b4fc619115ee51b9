/*
 * Measures what it costs the engine to take in group messages: against bare SQLite writes, against
 * its own cost with more cached sessions, and in memory as traffic goes on. Receiver loads a
 * session snapshot into a sandboxed engine, then injects messages in batches and waits on a
 * semaphore that updateSessions() releases. BareSqlite writes a message row and a session row per
 * message. Both draw on conversation() and the same numbering scheme, and both keep their counter
 * between calls, so a warm-up and the measured rounds form one unbroken sequence.
 */
#include "Target.h"

#include "IxoChatEngine/ChatEngine.h"
#include "platform/serverproxy/Connection.h"
#include "sandbox/Sandbox.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QSemaphore>
#include <QTemporaryDir>

using namespace IxoEngine;
using namespace Bench;

namespace {

constexpr int conversations = 1'000;
constexpr int fragmentSize = 500;
constexpr int batch = 1'000;
constexpr int patienceMs = 120'000;
const QString text = QStringLiteral("See you in class at nine, and bring the workbook");

// Cluster IDs start at 1, so indices 0 to 999 become groups 1 to 1'000.
ClusterID conversation(int i)
{
    return ClusterID(quint64(i) + 1, ClusterType::Group);
}

/// An engine whose cache holds \a cachedSessions sessions, the first thousand of which have traffic.
class Receiver
{
public:
    // The order matters: the groups are added before init(), and the counter is connected only
    // after snapshot() has returned, so that signals emitted while the snapshot is taken in do not
    // pass for messages.
    explicit Receiver(int cachedSessions)
    {
        m_sandbox.server().setRecording(false);
        for (int i = 0; i < conversations; ++i)
            Sandbox::Sandbox::addGroup(conversation(i).id());
        m_engine->init();
        snapshot(cachedSessions);
        // The lambda holds its own reference to the semaphore, not to this object, so a slot still
        // running during destruction has something valid to release.
        const auto arrived = m_arrived;
        m_counting =
            QObject::connect(m_engine, &ChatEngine::updateSessions, [arrived] { arrived->release(); });
    }
    // Counting stops before the engine is released; the members, the sandbox among them, are
    // destroyed only after this body has run.
    ~Receiver()
    {
        QObject::disconnect(m_counting);
        ChatEngine::release();
    }
    Q_DISABLE_COPY_MOVE(Receiver)

    /// Microseconds per message, from its arrival at the proxy to its updateSessions().
    double costPerMessage(int total)
    {
        // Drops permits left over from an earlier call, which would otherwise let the first batch
        // through before its own messages were announced.
        m_arrived->acquire(m_arrived->available());
        const double time = microseconds([&] {
            // Whole batches are sent but the time is divided by total, so total has to be a
            // multiple of batch: 20'000 makes twenty rounds.
            for (int sent = 0; sent < total; sent += batch) {
                for (int i = 0; i < batch; ++i)
                    inject();
                // Signals are counted, not messages, so this relies on at least one
                // updateSessions() per message. Waiting here also keeps the backlog to one batch,
                // and a wait beyond patienceMs ends the run.
                require(m_arrived->tryAcquire(batch, patienceMs), "every message is announced");
            }
        });
        return time / total;
    }

private:
    void snapshot(int sessionCount)
    {
        // Rounds up, so a partly filled last fragment gets its place: 1'000 sessions need 2
        // fragments, 1'001 would need 3. With no sessions there are no fragments and nothing is
        // emitted.
        std::vector<Sessions> fragments(size_t((sessionCount + fragmentSize - 1) / fragmentSize));
        for (int i = 0; i < sessionCount; ++i) {
            auto last = std::make_shared<ChatMsg>();
            last->setClusterID(conversation(i));
            last->setType(ChatMsgType::Text);
            last->setMsgID(1);
            last->setTime(1);
            last->setSentStatus(SentStatus::Sent);
            last->setContent(text);
            fragments[size_t(i / fragmentSize)].push_back(Session::fromChatMsg(last));
        }
        const auto count = uint(fragments.size());
        // The flag is true for the last fragment alone: with two fragments, i = 0 passes false and
        // i = 1 passes true.
        for (uint i = 0; i < count; ++i)
            Q_EMIT ContactsEngine::instance()->receiveSessions(fragments[i], i + 1 == count, 1, i, count);
        // An empty call that blocks until the engine's thread reaches it, and so until the work
        // queued there earlier is done. The engine must live in another thread than the caller, or
        // this would deadlock.
        QMetaObject::invokeMethod(
            m_engine, [] {}, Qt::BlockingQueuedConnection);
    }

    // Deals messages round robin. Message 0 goes to group 1 with ID 2, message 999 to group 1'000
    // with ID 2, and message 1'000 to group 1 again with ID 3. IDs start at 2 because the snapshot
    // has already used 1 as each session's last message.
    void inject()
    {
        ChatInGroup::Response message;
        const ClusterID id = conversation(m_next % conversations);
        message.clusterId = id.id();
        message.clusterType = quint16(id.type());
        message.msgId = 2 + m_next / conversations;
        message.sourceUid = Sandbox::Sandbox::peerUid;
        message.timestamp = quint32(1'700'000'000 + m_next);
        message.json = text.toStdString();
        ServerProxy::Connection::instance().deliver(std::move(message));
        ++m_next;
    }

    // Declared before m_engine, so that the sandbox exists when the engine instance is first asked
    // for.
    Sandbox::Sandbox m_sandbox;
    ChatEngine *m_engine = ChatEngine::instance();
    const std::shared_ptr<QSemaphore> m_arrived = std::make_shared<QSemaphore>();
    QMetaObject::Connection m_counting;
    // Never reset: starting over would repeat pairs of group and message ID that the engine has
    // already received.
    quint64 m_next = 0;
};

/// The same two rows that a received text writes, the message and its session, each in a commit of its own,
/// through prepared statements on a database of the same schema and pragmas.
class BareSqlite
{
public:
    BareSqlite()
        : m_database((m_folder.path() + QStringLiteral("/bare.db")).toStdString(),
                     SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
    {
        m_database.exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL");
        m_database.exec(R"(
            CREATE TABLE messages (
                local_id INTEGER NOT NULL UNIQUE, cluster_id INTEGER, cluster_type INTEGER, position INTEGER,
                pending INTEGER, quote_id INTEGER, talker_uid INTEGER, talker TEXT, content TEXT, extra TEXT,
                push_content TEXT, mentions BLOB, time INTEGER, type INTEGER, sent_status INTEGER,
                is_removed INTEGER, flags INTEGER, is_shown INTEGER, is_unread INTEGER, is_mention INTEGER,
                notice_id INTEGER, PRIMARY KEY (cluster_id, cluster_type, position, pending)) WITHOUT ROWID;
            CREATE TABLE sessions (
                cluster_id INTEGER, cluster_type INTEGER, msg_id INTEGER, local_id INTEGER, type INTEGER,
                time INTEGER, content TEXT, extra TEXT, sent_status INTEGER, talker_uid INTEGER, talker TEXT,
                unread INTEGER, read_cursor INTEGER, last_id INTEGER, top_id INTEGER, is_visible INTEGER,
                flags INTEGER, PRIMARY KEY (cluster_id, cluster_type)) WITHOUT ROWID;
        )");
        // IMMEDIATE takes the write lock at the start of the transaction, not at its first write.
        m_begin.emplace(m_database, "BEGIN IMMEDIATE");
        m_commit.emplace(m_database, "COMMIT");
        // The values are positional: 21 placeholders for 21 columns, bound in write() in column
        // order. A new column needs a change in all three places.
        m_message.emplace(m_database,
                          "INSERT OR REPLACE INTO messages VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                          "?, ?, ?, ?, ?, ?, ?, ?)");
        m_session.emplace(m_database,
                          "REPLACE INTO sessions VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    }

    double costPerMessage(int total)
    {
        return microseconds([&] {
                   for (int i = 0; i < total; ++i)
                       write();
               })
               / total;
    }

private:
    // Follows the numbering of Receiver::inject(): with m_next at 1'500 the row goes to group 501
    // with message ID 3 and local ID 1'501.
    void write()
    {
        const ClusterID id = conversation(int(m_next % conversations));
        const auto msgId = qint64(2 + m_next / conversations);
        const std::string content = text.toStdString();
        transact([&] {
            int column = 0;
            for (const qint64 value : {qint64(m_next + 1), qint64(id.id()), qint64(id.type()), msgId,
                                       qint64(0), qint64(0), qint64(Sandbox::Sandbox::peerUid)})
                m_message->bind(++column, int64_t(value));
            m_message->bind(++column, "Ben");
            m_message->bind(++column, content);
            m_message->bind(++column, "");
            m_message->bind(++column, content);
            // A null pointer of length 0 is stored as SQL NULL, not as an empty blob.
            m_message->bind(++column, nullptr, 0);
            for (const qint64 value : {qint64(1'700'000'000 + m_next), qint64(0), qint64(1), qint64(0),
                                       qint64(0), qint64(1), qint64(1), qint64(0), qint64(0)})
                m_message->bind(++column, int64_t(value));
            m_message->exec();
            // A statement must be reset before it can run again. Its bindings survive the reset,
            // but each parameter is bound anew for the next message.
            m_message->reset();
        });
        // The session row is keyed by its group, so it is replaced in place: this table stops
        // growing at 1'000 rows, while messages gains one row per call.
        transact([&] {
            int column = 0;
            for (const qint64 value : {qint64(id.id()), qint64(id.type()), msgId, qint64(m_next + 1),
                                       qint64(0), qint64(1'700'000'000 + m_next)})
                m_session->bind(++column, int64_t(value));
            m_session->bind(++column, content);
            m_session->bind(++column, "");
            for (const qint64 value : {qint64(1), qint64(Sandbox::Sandbox::peerUid)})
                m_session->bind(++column, int64_t(value));
            m_session->bind(++column, "Ben");
            for (const qint64 value : {msgId, qint64(0), msgId, qint64(0), qint64(1), qint64(0)})
                m_session->bind(++column, int64_t(value));
            m_session->exec();
            m_session->reset();
        });
        ++m_next;
    }

    // Runs step between BEGIN and COMMIT. write() calls it twice, so a message costs two commits.
    template <typename Step>
    void transact(Step step)
    {
        m_begin->exec();
        m_begin->reset();
        step();
        m_commit->exec();
        m_commit->reset();
    }

    // Declared before m_database, whose path is built from it; on destruction the statements go
    // first, then the database, then the folder.
    QTemporaryDir m_folder;
    SQLite::Database m_database;
    // Prepared once the schema is there.
    std::optional<SQLite::Statement> m_begin;
    std::optional<SQLite::Statement> m_commit;
    std::optional<SQLite::Statement> m_message;
    std::optional<SQLite::Statement> m_session;
    quint64 m_next = 0;
};

// One uncounted batch on each side gets first-use costs out of the way. Afterwards both sides
// handle equal totals in turn, so their tables grow in step.
const Target receiveVsSqlite("receive_vs_sqlite", 1.5, [] {
    const int total = sized(20'000, 2'000);
    Receiver receiver(conversations);
    BareSqlite bare;
    receiver.costPerMessage(batch);
    bare.costPerMessage(batch);
    return alternate(
        sized(3, 1), [&] { return receiver.costPerMessage(total); },
        [&] { return bare.costPerMessage(total); });
});

// The engine is a single instance that ~Receiver() releases, so each sample builds a Receiver of
// its own and the large and the small cache never exist together. Building it and the warm-up
// batch stay outside the returned figure.
const Target receiveGrowth("receive_growth", 1.5, [] {
    const int total = sized(20'000, 2'000);
    const auto cost = [total](int cachedSessions) {
        Receiver receiver(cachedSessions);
        receiver.costPerMessage(batch);
        return receiver.costPerMessage(total);
    };
    return alternate(
        sized(3, 1), [&] { return cost(sized(100'000, 5'000)); }, [&] { return cost(conversations); });
});

// The timings are dropped; only the traffic counts. In a full run the calls get 50'000 and then
// 450'000 messages, both multiples of batch, and resident memory may end at most a tenth above its
// level after the first call.
const Target receiveMemory("receive_memory", 1.1, [] {
    Receiver receiver(conversations);
    return residentGrowth(sized(50'000, 5'000), sized(500'000, 50'000),
                          [&](int count) { receiver.costPerMessage(count); });
});

} // namespace
