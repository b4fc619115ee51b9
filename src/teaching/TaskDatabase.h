#pragma once

#include "IxoChatEngine/TaskSnapshot.h"
#include "support/Namespaces.h"
#include "teaching/ConnectionPool.h"
#include "teaching/SnapshotJson.h"

#include <QString>

#include <functional>
#include <vector>

namespace SQLite {
class Database;
}

namespace IxoChatEngine {

/// A count for each course id.
using CountMap = std::map<quint64, int>;

/// One user's task snapshots on disk. Any thread may use it. Errors are logged: a failed write changes
/// nothing, and a failed query gives what it had read.
class TaskDatabase
{
public:
    static QString pathFor(const QString &dataFolder, quint64 uid, bool isEncrypted);

    /// Creates the file and its tables where they are missing.
    TaskDatabase(const QString &path, const QString &passphrase);

    /// The queries see snapshots of version 1 only, and only those with a count above 0.
    std::vector<quint64> queryTaskCourses();
    CountMap queryCounts(TaskKind kind);
    MapTaskNum queryTaskNum(const std::vector<ClusterID> &clusters);

    /// Stores each snapshot unless the stored one is as new.
    void updateTaskSnapshot(const MapTaskSnapshot &snapshots);
    void removeClusters(const std::vector<ClusterID> &clusters);

    /// Every count of that kind that \a counts lacks becomes 0.
    void replaceCounts(TaskKind kind, const CountMap &counts);
    void zeroCounts(TaskKind kind, const std::vector<quint64> &courseIds);

private:
    using Work = std::function<void(SQLite::Database &)>;

    void withConnection(const Work &work);
    void inWriteTransaction(const Work &work);
    void forEachSnapshot(const std::function<void(quint64 courseId, TaskCounts)> &visit);

    CP::ConnectionPool<SQLite::Database> m_pool;
    std::mutex m_dbMutex;
};

} // namespace IxoChatEngine
