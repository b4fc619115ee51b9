#pragma once

#include "IxoChatEngine/Export.h"
#include "IxoChatEngine/TaskSnapshot.h"

#include <QObject>

#include <memory>
#include <vector>

class TaskSyncManagerPrivate;

/// Keeps the server's task snapshots of the signed-in user's courses in an encrypted database.
///
/// The slots are meant for queued connections and then run on "QThread-TaskSyncManager"; every other function
/// runs on the caller's thread. Database errors are logged: a failed write changes nothing, and a failed
/// query gives what it had read.
class IXO_CHAT_EXPORT TaskSyncManager : public QObject
{
    Q_OBJECT

public:
    enum SyncType : quint32 {
        SyncHomework = 1,
        SyncExam = 2,
    };

    /// The IxoSettings key of the database's passphrase. Without one the database is not encrypted.
    static inline const QLatin1String passphraseSetting{"TaskSync/passphrase"};

    /// The first call makes the manager and its thread and opens the database: sign the user in and set the
    /// passphrase before it. Construct the QCoreApplication first: without one the first call stops the
    /// process with a message that says so.
    static TaskSyncManager *instance();
    /// Ends the thread and destroys the manager. Release the exam and homework managers first;
    /// ChatEngine::release() does all three.
    static void release();

    ~TaskSyncManager() override;

    /// Reports that one side has finished its sync. Once both have, every call emits syncComplete().
    void sync(SyncType type);
    bool isSynced();
    bool isSynced(SyncType type);
    /// Always false.
    bool isFirstSync();

    /// Notes that the cluster was just requested, so that a snapshot within 3 s doesn't ask for it again.
    void updateExamRequestTimeTag(quint64 clusterId);
    void updateHomeworkRequestTimeTag(quint64 clusterId);

    /// Appends the ids of the clusters that have any task.
    void queryTaskCourses(std::vector<quint64> &courses);
    /// Replace \a counts with the counts above 0, by cluster id.
    void queryExamSnapshot(std::map<quint64, int> &counts);
    void queryHomeworkSnapshot(std::map<quint64, int> &counts);
    /// Make \a counts the stored counts of that kind; that of every other cluster becomes 0.
    void updateExamSnapshot(const std::map<quint64, int> &counts);
    void updateHomeworkSnapshot(const std::map<quint64, int> &counts);
    /// The counts of those of \a clusters that have any task.
    MapTaskNum queryTaskNum(const std::vector<IxoEngine::ClusterID> &clusters);

Q_SIGNALS:
    /// Both sides are synced; \a courses have tasks. Emitted on the thread that called sync().
    void syncComplete(std::vector<quint64> courses);
    /// The exams, or the homework, of these clusters should be fetched again.
    void requestExam(std::vector<IxoEngine::ClusterID> exams);
    void requestHomework(std::vector<IxoEngine::ClusterID> hws);

public Q_SLOTS:
    /// Stores each snapshot that is newer than the stored one; none if any of them is not JSON. No signal.
    void onSyncTaskSnapshot(const MapTaskSnapshot &mapTaskSnapshot);
    /// Stores changed snapshots likewise, and answers with requestHomework(), then requestExam(). A cluster
    /// that both sides have just requested is left out altogether.
    void onUpdateTaskSnapshot(const MapTaskSnapshot &mapTaskSnapshot);
    /// Deletes the clusters' snapshots of every version. No signal.
    void onRemoveTaskSnapshot(const std::vector<IxoEngine::ClusterID> &clusters);

private:
    friend class TaskSyncManagerPrivate;

    explicit TaskSyncManager(QObject *parent = nullptr);

    const std::unique_ptr<TaskSyncManagerPrivate> d;
};
