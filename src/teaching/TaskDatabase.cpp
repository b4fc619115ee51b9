#include "teaching/TaskDatabase.h"

#include "support/Logging.h"
#include "teaching/SqliteFactory.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace IxoChatEngine {
namespace {

constexpr unsigned expectedThreads = 5;
constexpr int countedVersion = 1;

/// SQLite's integers are signed: an id from 2^63 on is stored as its bit pattern.
int64_t asColumn(quint64 number)
{
    return int64_t(number);
}

template <typename... Values>
SQLite::Statement &rebind(SQLite::Statement &statement, const Values &...values)
{
    statement.reset();
    int index = 0;
    (statement.bind(++index, values), ...);
    return statement;
}

void createSyncTagTable(SQLite::Database &database)
{
    database.exec("create table if not exists SyncTag(tag INTEGER DEFAULT 0)");
}

void createTaskSnapshotTable(SQLite::Database &database)
{
    database.exec(
        "create table if not exists TaskSnapshot(ClusterID INTEGER,ClusterType INTEGER,"
        "TaskSnapshotTimeTag INTEGER DEFAULT 0,TaskSnapshotVersion,TaskSnapshot JSON,"
        "Reserve1 INTEGER,Reserve2 INTEGER,PRIMARY KEY (ClusterID,ClusterType,TaskSnapshotVersion))");
}

/// Sets one count in each row of \a rows, which selects the rowid and the snapshot. False when there is none.
bool setCountOfRows(SQLite::Database &database, SQLite::Statement &rows, TaskKind kind, int count)
{
    // Read to the end first: a table must not change under a running select.
    std::vector<std::pair<int64_t, std::string>> snapshots;
    while (rows.executeStep())
        snapshots.emplace_back(rows.getColumn(0).getInt64(), rows.getColumn(1).getString());

    SQLite::Statement update(database, "UPDATE TaskSnapshot SET TaskSnapshot=? WHERE rowid=?");
    for (const auto &[rowId, snapshot] : snapshots) {
        if (const std::string changed = snapshotWithCount(snapshot, kind, count); changed != snapshot)
            rebind(update, changed, rowId).exec();
    }
    return !snapshots.empty();
}

constexpr const char *selectCountedRow = "SELECT rowid,TaskSnapshot FROM TaskSnapshot WHERE ClusterID=? AND "
                                         "ClusterType=? AND TaskSnapshotVersion=?";
constexpr const char *insertMissingRow =
    "INSERT OR IGNORE INTO "
    "TaskSnapshot(TaskSnapshotTimeTag,TaskSnapshot,ClusterID,ClusterType,TaskSnapshotVersion) "
    "VALUES(?,?,?,?,?)";

} // namespace

QString TaskDatabase::pathFor(const QString &dataFolder, quint64 uid, bool isEncrypted)
{
    return QStringLiteral("%1/history/Task%2%3_3.0.db")
        .arg(dataFolder, QString::number(uid), isEncrypted ? QStringLiteral("S") : QString());
}

TaskDatabase::TaskDatabase(const QString &path, const QString &passphrase)
    : m_pool(expectedThreads, std::make_shared<SqliteFactory>(path, passphrase))
{
    withConnection(createSyncTagTable);
    withConnection(createTaskSnapshotTable);
}

std::vector<quint64> TaskDatabase::queryTaskCourses()
{
    std::vector<quint64> courses;
    forEachSnapshot([&](quint64 courseId, TaskCounts counts) {
        if (counts.any())
            courses.push_back(courseId);
    });
    return courses;
}

CountMap TaskDatabase::queryCounts(TaskKind kind)
{
    CountMap result;
    forEachSnapshot([&](quint64 courseId, TaskCounts counts) {
        if (counts.of(kind) > 0)
            result[courseId] = counts.of(kind);
    });
    return result;
}

MapTaskNum TaskDatabase::queryTaskNum(const std::vector<ClusterID> &clusters)
{
    MapTaskNum result;
    withConnection([&](SQLite::Database &database) {
        // All look-ups see one state of the file.
        SQLite::Transaction transaction(database);
        SQLite::Statement row(database, selectCountedRow);
        for (const ClusterID &cluster : clusters) {
            rebind(row, asColumn(cluster.id()), int(cluster.type()), countedVersion);
            while (row.executeStep()) {
                if (const TaskCounts counts = countsOfSnapshot(row.getColumn(1).getString()); counts.any())
                    result[cluster] = {counts.homework, counts.exam};
            }
        }
        transaction.commit();
    });
    return result;
}

void TaskDatabase::updateTaskSnapshot(const MapTaskSnapshot &snapshots)
{
    inWriteTransaction([&](SQLite::Database &database) {
        SQLite::Statement insert(database, insertMissingRow);
        SQLite::Statement update(database, "UPDATE TaskSnapshot SET TaskSnapshotTimeTag=?1,TaskSnapshot=?2 "
                                           "WHERE ClusterID=?3 AND ClusterType=?4 AND TaskSnapshotVersion=?5 "
                                           "AND TaskSnapshotTimeTag<?1");
        for (const auto &[cluster, snapshot] : snapshots) {
            const auto &[timeTag, version, json] = snapshot;
            const std::string minified = minifiedSnapshot(json);
            for (SQLite::Statement *write : {&insert, &update})
                rebind(*write, asColumn(timeTag), minified, asColumn(cluster.id()), int(cluster.type()),
                       version)
                    .exec();
        }
    });
}

void TaskDatabase::removeClusters(const std::vector<ClusterID> &clusters)
{
    inWriteTransaction([&](SQLite::Database &database) {
        SQLite::Statement remove(database, "DELETE FROM TaskSnapshot WHERE ClusterID=? AND ClusterType=?");
        for (const ClusterID &cluster : clusters)
            rebind(remove, asColumn(cluster.id()), int(cluster.type())).exec();
    });
}

void TaskDatabase::replaceCounts(TaskKind kind, const CountMap &counts)
{
    inWriteTransaction([&](SQLite::Database &database) {
        SQLite::Statement allRows(database, "SELECT rowid,TaskSnapshot FROM TaskSnapshot");
        setCountOfRows(database, allRows, kind, 0);

        constexpr int courseType = int(ClusterType::Course);
        constexpr int noTimeTag = 0;
        SQLite::Statement row(database, selectCountedRow);
        SQLite::Statement insert(database, insertMissingRow);
        for (const auto &[courseId, count] : counts) {
            if (!setCountOfRows(database, rebind(row, asColumn(courseId), courseType, countedVersion), kind,
                                count))
                rebind(insert, noTimeTag, snapshotOfCount(kind, count), asColumn(courseId), courseType,
                       countedVersion)
                    .exec();
        }
    });
}

void TaskDatabase::zeroCounts(TaskKind kind, const std::vector<quint64> &courseIds)
{
    inWriteTransaction([&](SQLite::Database &database) {
        SQLite::Statement rows(database, "SELECT rowid,TaskSnapshot FROM TaskSnapshot WHERE ClusterID=?");
        for (const quint64 courseId : courseIds)
            setCountOfRows(database, rebind(rows, asColumn(courseId)), kind, 0);
    });
}

void TaskDatabase::withConnection(const Work &work)
{
    auto connection = m_pool.acquire();
    try {
        if (connection)
            work(*connection);
    } catch (const std::exception &error) {
        qCInfo(lcTeaching).nospace() << "exception: " << error.what();
    }
    m_pool.release(std::move(connection));
}

void TaskDatabase::inWriteTransaction(const Work &work)
{
    const std::lock_guard lock(m_dbMutex);
    withConnection([&](SQLite::Database &database) {
        // A transaction that begins as a reader is refused the write lock without waiting for it.
        SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
        work(database);
        transaction.commit();
    });
}

void TaskDatabase::forEachSnapshot(const std::function<void(quint64, TaskCounts)> &visit)
{
    withConnection([&](SQLite::Database &database) {
        SQLite::Statement rows(
            database,
            "SELECT ClusterID,TaskSnapshot FROM TaskSnapshot WHERE TaskSnapshotVersion=? ORDER BY rowid");
        rebind(rows, countedVersion);
        while (rows.executeStep())
            visit(quint64(rows.getColumn(0).getInt64()), countsOfSnapshot(rows.getColumn(1).getString()));
    });
}

} // namespace IxoChatEngine
