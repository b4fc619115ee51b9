#include "IxoChatEngine/TaskSyncManager.h"

#include "platform/base/IxoBaseUtils.h"
#include "platform/base/IxoSettings.h"
#include "platform/base/IxoTime.h"
#include "support/Intervals.h"
#include "support/MetaTypes.h"
#include "support/ThreadedSingleton.h"
#include "teaching/Managers.h"
#include "teaching/TaskSyncManagerPrivate.h"

using namespace IxoChatEngine;

namespace {

constexpr quint32 bothSidesSynced = TaskSyncManager::SyncHomework | TaskSyncManager::SyncExam;

ThreadedSingleton<TaskSyncManager> taskSyncSingleton()
{
    static std::atomic<TaskSyncManager *> instance;
    static QThread *thread;
    static QReadWriteLock lock;
    return {instance, thread, lock};
}

/// Drops the clusters that are known to have had no task of that kind, before the change and after it.
void dropUnaffected(std::vector<ClusterID> &clusters, TaskKind kind, const MapTaskNum &before,
                    const MapTaskNum &after)
{
    const auto hasNone = [kind](const MapTaskNum &numbers, const ClusterID &cluster) {
        const auto found = numbers.find(cluster);
        if (found == numbers.end())
            return false;
        const auto [homework, exam] = found->second;
        return TaskCounts{homework, exam}.of(kind) == 0;
    };
    std::erase_if(clusters, [&](const ClusterID &cluster) {
        return hasNone(before, cluster) && hasNone(after, cluster);
    });
}

} // namespace

TaskSyncManagerPrivate::TaskSyncManagerPrivate(const QString &passphrase)
    : database(TaskDatabase::pathFor(IxoBaseUtils::getServer2path(), signedInUid(), !passphrase.isEmpty()),
               passphrase)
{
}

void TaskSyncManagerPrivate::stampRequest(TaskKind kind, quint64 courseId)
{
    m_requestTimeTags.with([&](RequestTimes &times) {
        times[{kind, ClusterID(courseId, ClusterType::Course)}] = IxoTime::getSecsSinceEpoch();
    });
}

bool TaskSyncManagerPrivate::wasJustRequested(TaskKind kind, const ClusterID &cluster, qint64 now) const
{
    return m_requestTimeTags.with([&](const RequestTimes &times) {
        const auto requested = times.find({kind, cluster});
        return requested != times.end()
               && std::chrono::seconds(now - requested->second) < intervals().freshTaskRequest;
    });
}

TaskSyncManager *TaskSyncManager::instance()
{
    return taskSyncSingleton().instance("QThread-TaskSyncManager", [] { return new TaskSyncManager; });
}

void TaskSyncManager::release()
{
    taskSyncSingleton().release();
}

TaskSyncManager::TaskSyncManager(QObject *parent)
    : QObject(parent),
      d(std::make_unique<TaskSyncManagerPrivate>(
          IxoSettings::instance(QString())->getSetting(passphraseSetting, QString()).toString()))
{
    qRegisterMetaType<MapTaskSnapshot>("MapTaskSnapshot");
    qRegisterMetaType<std::vector<quint64>>("std::vector<quint64>");
    registerSignalType<std::vector<ClusterID>>("std::vector<ClusterID>", "std::vector<IxoEngine::ClusterID>");
}

TaskSyncManager::~TaskSyncManager() = default;

void TaskSyncManager::sync(SyncType type)
{
    if ((d->syncState |= type) == bothSidesSynced)
        Q_EMIT syncComplete(d->database.queryTaskCourses());
}

bool TaskSyncManager::isSynced()
{
    return d->syncState == bothSidesSynced;
}

bool TaskSyncManager::isSynced(SyncType type)
{
    return (d->syncState & type) == type;
}

bool TaskSyncManager::isFirstSync()
{
    return false;
}

void TaskSyncManager::updateExamRequestTimeTag(quint64 clusterId)
{
    d->stampRequest(TaskKind::Exam, clusterId);
}

void TaskSyncManager::updateHomeworkRequestTimeTag(quint64 clusterId)
{
    d->stampRequest(TaskKind::Homework, clusterId);
}

void TaskSyncManager::queryTaskCourses(std::vector<quint64> &courses)
{
    const std::vector<quint64> found = d->database.queryTaskCourses();
    courses.insert(courses.end(), found.begin(), found.end());
}

void TaskSyncManager::queryExamSnapshot(CountMap &counts)
{
    counts = d->database.queryCounts(TaskKind::Exam);
}

void TaskSyncManager::queryHomeworkSnapshot(CountMap &counts)
{
    counts = d->database.queryCounts(TaskKind::Homework);
}

void TaskSyncManager::updateExamSnapshot(const CountMap &counts)
{
    d->database.replaceCounts(TaskKind::Exam, counts);
}

void TaskSyncManager::updateHomeworkSnapshot(const CountMap &counts)
{
    d->database.replaceCounts(TaskKind::Homework, counts);
}

MapTaskNum TaskSyncManager::queryTaskNum(const std::vector<ClusterID> &clusters)
{
    return d->database.queryTaskNum(clusters);
}

void TaskSyncManager::onSyncTaskSnapshot(const MapTaskSnapshot &mapTaskSnapshot)
{
    d->database.updateTaskSnapshot(mapTaskSnapshot);
}

void TaskSyncManager::onUpdateTaskSnapshot(const MapTaskSnapshot &mapTaskSnapshot)
{
    const qint64 now = IxoTime::getSecsSinceEpoch();
    MapTaskSnapshot changed;
    std::vector<ClusterID> clusters, hws, exams;
    for (const auto &[cluster, snapshot] : mapTaskSnapshot) {
        const bool needsHomework = !d->wasJustRequested(TaskKind::Homework, cluster, now);
        const bool needsExam = !d->wasJustRequested(TaskKind::Exam, cluster, now);
        if (needsHomework)
            hws.push_back(cluster);
        if (needsExam)
            exams.push_back(cluster);
        if (needsHomework || needsExam) {
            changed.emplace(cluster, snapshot);
            clusters.push_back(cluster);
        }
    }
    if (changed.empty())
        return;

    const MapTaskNum before = queryTaskNum(clusters);
    d->database.updateTaskSnapshot(changed);
    const MapTaskNum after = queryTaskNum(clusters);

    dropUnaffected(hws, TaskKind::Homework, before, after);
    dropUnaffected(exams, TaskKind::Exam, before, after);
    if (!hws.empty())
        Q_EMIT requestHomework(hws);
    if (!exams.empty())
        Q_EMIT requestExam(exams);
}

void TaskSyncManager::onRemoveTaskSnapshot(const std::vector<ClusterID> &clusters)
{
    d->database.removeClusters(clusters);
}
