#include "teaching/TaskSide.h"

#include "teaching/Managers.h"
#include "teaching/TaskSyncManagerPrivate.h"

#include <QJsonDocument>

namespace IxoChatEngine {
namespace {

TaskSyncManagerPrivate &taskSync()
{
    return TaskSyncManagerPrivate::of(TaskSyncManager::instance());
}

} // namespace

TaskSide::TaskSide(TaskKind kind) : m_kind(kind)
{
    TaskSyncManager::instance();
}

bool TaskSide::isSynced() const
{
    return TaskSyncManager::instance()->isSynced(m_kind == TaskKind::Exam ? TaskSyncManager::SyncExam
                                                                          : TaskSyncManager::SyncHomework);
}

void TaskSide::stampRequest(quint64 courseId) const
{
    if (courseId != 0 && isSynced())
        taskSync().stampRequest(m_kind, courseId);
}

void TaskSide::loadCounts()
{
    m_counts.with([this](CountMap &counts) { counts = taskSync().database.queryCounts(m_kind); });
}

std::vector<quint64> TaskSide::dropCounts(const std::vector<ClusterID> &clusters)
{
    return m_counts.with([&](CountMap &counts) {
        std::vector<quint64> deleted, changed;
        for (const ClusterID &cluster : clusters) {
            deleted.push_back(cluster.id());
            if (counts.erase(cluster.id()) > 0)
                changed.push_back(cluster.id());
        }
        taskSync().database.zeroCounts(m_kind, deleted);
        return changed;
    });
}

std::optional<QJsonObject> readTaskInform(const SystemMessage::Inform &inform)
{
    qCInfo(lcTeaching) << "source uid:" << inform.GetSourceUID() << "json:" << inform.GetAppendixData();
    const auto appendix = QJsonDocument::fromJson(inform.GetAppendixData());
    return appendix.isObject() ? std::optional(appendix.object()) : std::nullopt;
}

quint64 informedCourseId(const QJsonObject &appendix, QStringView key)
{
    return idIn(appendix.value(u"data").toObject().value(key));
}

} // namespace IxoChatEngine
