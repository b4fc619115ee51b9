#pragma once

#include "platform/Export.h"
#include "platform/base/Locked.h"
#include "platform/course/Snapshot.h"

#include <QHash>
#include <QObject>

#include <tuple>
#include <vector>

namespace IxoEngine {

/// The user's courses and their lessons. The host fills the tables and emits the signals that say what
/// changed; any thread reads them.
class IXO_PLATFORM_EXPORT CourseEngine : public QObject
{
    Q_OBJECT

public:
    enum LessonState {
        Upcoming = 1,
        Running = 2,
        Ended = 3
    };

    static CourseEngine *instance();

    bool isSnapshotCompleted() const;
    /// The courses whose row shows the recent lessons.
    SnapshotCourses primaryCourseList() const;
    /// The courses whose row shows every valid lesson; single-lesson courses belong here.
    SnapshotCourses secondaryCourseList() const;
    /// Null when unknown.
    SnapshotCoursePtr getCourse(quint64 courseId) const;
    SnapshotLessonPtr getLesson(quint64 lessonId) const;

    /// The earliest first. These tables have no source to \a reload from.
    SnapshotLessons courseLessons(quint64 schoolId, quint64 courseId, bool reload) const;
    /// Those that have not ended, the earliest first.
    SnapshotLessons courseRecentLessons(quint64 schoolId, quint64 courseId) const;

    /// A LessonState, by the server's clock.
    int lessonState(const SnapshotLessonPtr &lesson) const;
    /// Seconds from now to the lesson's start, or its end. Throws std::invalid_argument when it has no such
    /// time.
    qint64 lessonTimeOffset(const SnapshotLessonPtr &lesson, bool toEnd) const;

    void setCourses(const QVector<SnapshotCourse> &primary, const QVector<SnapshotCourse> &secondary);
    /// Replaces the lessons of one course.
    void setLessons(quint64 courseId, QVector<SnapshotLesson> lessons);
    /// Emits signalSnapshotCompleted().
    void completeSnapshot();
    /// Forgets everything, as at sign-out.
    void clear();

Q_SIGNALS:
    void signalSnapshotCompleted();
    void signalCourseAdded(quint64 schoolId, quint64 courseId);
    void signalRemoveCourse(quint64 schoolId, quint64 courseId);

    void signalLessonRoleInvalid(quint64 schoolId, quint64 courseId, quint64 lessonId);
    void signalLessonAdded(quint64 schoolId, quint64 courseId, quint64 lessonId);
    void signalRemoveLesson(quint64 schoolId, quint64 courseId, quint64 lessonId);
    void signalLessonInfoChanged(quint64 schoolId, quint64 courseId, quint64 lessonId);
    /// Each tuple is (school, course, lesson).
    void signalLessonsInfoChanged(const std::vector<std::tuple<quint64, quint64, quint64>> &lessons);
    void signalLessonTicTac(quint64 schoolId, quint64 courseId, quint64 lessonId);
    void signalLessonPrepare(quint64 schoolId, quint64 courseId, quint64 lessonId);
    void signalLessonStart(quint64 schoolId, quint64 courseId, quint64 lessonId);
    void signalLessonEnd(quint64 schoolId, quint64 courseId, quint64 lessonId);

    /// Emitted by the chat list: the lesson of an event is not among those that the course's row holds.
    void signalLessonMissedFromCourseRecentLessons(quint64 schoolId, quint64 courseId, quint64 lessonId);

private:
    struct Tables
    {
        bool snapshotCompleted = false;
        SnapshotCourses primary;
        SnapshotCourses secondary;
        QHash<quint64, SnapshotCoursePtr> courseById;
        QHash<quint64, SnapshotLessons> lessonsByCourse;
        QHash<quint64, SnapshotLessonPtr> lessonById;
    };

    CourseEngine();

    IxoBase::Locked<Tables> m_tables;
};

} // namespace IxoEngine
