/*
 * Declares handlers that each take one course event and bring the stored lessons and the row up to
 * date.
 */
#pragma once

#include "chatlist/CourseRows.h"
#include "platform/common/Session.h"

namespace IxoChatEngine {

/// Keeps the course rows up to date between two snapshots.
class LessonEvents
{
public:
    LessonEvents(ChatList &list, CourseLessons &lessons, CourseRows &rows);

    void courseAdded(quint64 schoolId, quint64 courseId);
    void courseRemoved(quint64 courseId);
    void lessonsChanged(quint64 schoolId, quint64 courseId, const QVector<quint64> &lessonIds);
    void attendanceChanged(quint64 courseId);
    void classroomStarted(quint64 courseId, quint64 classroomId, uint code);

private:
    // The caller has stored the lessons already; this only drops, updates or sorts the row.
    void refreshListed(quint64 schoolId, const Session &row, const Lessons &lessons);
    void addCourse(quint64 schoolId, const ClusterID &key, const Lessons &lessons);

    // Borrowed, so all three must outlive this object.
    ChatList &m_list;
    CourseLessons &m_lessons;
    CourseRows &m_rows;
};

} // namespace IxoChatEngine
