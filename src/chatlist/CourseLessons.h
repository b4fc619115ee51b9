#pragma once

#include "chatlist/SnapshotTypes.h"
#include "platform/common/ClusterID.h"
#include "support/Namespaces.h"

#include <QMap>
#include <QSet>

namespace IxoChatEngine {

/// The recent lessons of each course row, and the lessons whose classroom refused to start.
class CourseLessons
{
public:
    QList<ClusterID> keys() const { return m_course2Lessons.keys(); }
    /// As they were stored.
    Lessons recent(const ClusterID &key) const { return m_course2Lessons.value(key); }
    /// As the view shows them.
    Lessons getLessonsForCluster(const ClusterID &key) const;

    void store(const ClusterID &key, const Lessons &lessons) { m_course2Lessons.insert(key, lessons); }
    void erase(const ClusterID &key) { m_course2Lessons.remove(key); }

    QSet<quint64> getDisabledLessonsForCluster(quint64 courseId) const
    {
        return m_disabledLessons.value(courseId);
    }
    /// False when it was so already.
    bool setDisabled(quint64 courseId, quint64 lessonId, bool disabled);

private:
    QMap<ClusterID, Lessons> m_course2Lessons;
    QMap<quint64, QSet<quint64>> m_disabledLessons;
};

} // namespace IxoChatEngine
