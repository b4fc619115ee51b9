#pragma once

#include "platform/serverproxy/SystemMessage.h"
#include "support/Locked.h"
#include "teaching/TaskDatabase.h"

#include <QJsonObject>

#include <optional>

namespace IxoChatEngine {

/// The exam or the homework side of the task synchronisation: what the two managers have in common.
class TaskSide
{
public:
    /// Starts TaskSyncManager if nothing has yet.
    explicit TaskSide(TaskKind kind);

    bool isSynced() const;
    /// Notes that an inform has brought the course's news. Does nothing before the side is synced.
    void stampRequest(quint64 courseId) const;

    void loadCounts();
    /// Zeroes the counts of \a clusters, here and on disk. Returns the ids of those that had one loaded.
    std::vector<quint64> dropCounts(const std::vector<ClusterID> &clusters);

private:
    const TaskKind m_kind;
    Locked<CountMap> m_counts;
};

/// Logs an exam or homework inform and returns its appendix, if that is a JSON object.
std::optional<QJsonObject> readTaskInform(const SystemMessage::Inform &inform);

/// The id under \a key in the appendix's "data", given as a number or as text; else 0.
quint64 informedCourseId(const QJsonObject &appendix, QStringView key);

} // namespace IxoChatEngine
