/*
 * Holds course and lesson tables behind one lock and answers lookups from them. setCourses() and
 * setLessons() copy plain records into shared pointers, and the lists and the id indexes point to
 * the same objects. Each getter copies its answer out under the lock, so a caller keeps a
 * consistent list while the tables are replaced. Lesson states are not stored but worked out from
 * the clock at each call.
 */
#include "platform/course/CourseEngine.h"

#include "platform/base/IxoTime.h"
#include "platform/base/ProcessWide.h"

#include <algorithm>
#include <stdexcept>

namespace IxoEngine {
namespace {

template <typename Record>
QVector<QSharedPointer<Record>> shareRecords(const QVector<Record> &records)
{
    QVector<QSharedPointer<Record>> shared;
    for (const Record &record : records)
        shared << QSharedPointer<Record>::create(record);
    return shared;
}

} // namespace

CourseEngine::CourseEngine()
{
    // Registered under the spelling that the signal's signature uses, since queued connections
    // look argument types up by name.
    qRegisterMetaType<std::vector<std::tuple<quint64, quint64, quint64>>>(
        "std::vector<std::tuple<quint64,quint64,quint64>>");
}

CourseEngine *CourseEngine::instance()
{
    static auto *const engine = IxoBase::processWide(new CourseEngine);
    return engine;
}

bool CourseEngine::isSnapshotCompleted() const
{
    return m_tables.with([](const Tables &tables) { return tables.snapshotCompleted; });
}

SnapshotCourses CourseEngine::primaryCourseList() const
{
    return m_tables.with([](const Tables &tables) { return tables.primary; });
}

SnapshotCourses CourseEngine::secondaryCourseList() const
{
    return m_tables.with([](const Tables &tables) { return tables.secondary; });
}

SnapshotCoursePtr CourseEngine::getCourse(quint64 courseId) const
{
    // value() gives a null pointer for an unknown id and, unlike operator[], inserts nothing.
    return m_tables.with([&](const Tables &tables) { return tables.courseById.value(courseId); });
}

SnapshotLessonPtr CourseEngine::getLesson(quint64 lessonId) const
{
    return m_tables.with([&](const Tables &tables) { return tables.lessonById.value(lessonId); });
}

SnapshotLessons CourseEngine::courseLessons(quint64 /*schoolId*/, quint64 courseId, bool /*reload*/) const
{
    return m_tables.with([&](const Tables &tables) { return tables.lessonsByCourse.value(courseId); });
}

SnapshotLessons CourseEngine::courseRecentLessons(quint64 schoolId, quint64 courseId) const
{
    SnapshotLessons recent;
    for (const SnapshotLessonPtr &lesson : courseLessons(schoolId, courseId, false)) {
        if (lessonState(lesson) != Ended)
            recent << lesson;
    }
    return recent;
}

// An end time of 0 means open-ended. With start 100 and end 200, a lesson is Upcoming at 99,
// Running from 100 and Ended at exactly 200; with end 0 it stays Running. Null counts as Ended,
// which keeps null lessons out of courseRecentLessons().
int CourseEngine::lessonState(const SnapshotLessonPtr &lesson) const
{
    const qint64 now = IxoTime::getSecsSinceEpoch();
    if (!lesson || (lesson->endTime != 0 && lesson->endTime <= now))
        return Ended;
    return now < lesson->startTime ? Upcoming : Running;
}

qint64 CourseEngine::lessonTimeOffset(const SnapshotLessonPtr &lesson, bool toEnd) const
{
    const SnapshotLesson record = lesson ? *lesson : SnapshotLesson();
    const qint64 time = toEnd ? record.endTime : record.startTime;
    if (time <= 0)
        throw std::invalid_argument("the lesson is not scheduled");
    // Negative once the time has passed: at 1000, a start of 1300 gives 300 and an end of 900
    // gives -100.
    return time - IxoTime::getSecsSinceEpoch();
}

void CourseEngine::setCourses(const QVector<SnapshotCourse> &primary,
                              const QVector<SnapshotCourse> &secondary)
{
    m_tables.with([&](Tables &tables) {
        tables.primary = shareRecords(primary);
        tables.secondary = shareRecords(secondary);
        tables.courseById.clear();
        // A course in both lists resolves to its secondary record, as the later insert replaces
        // the earlier.
        for (const SnapshotCoursePtr &course : tables.primary + tables.secondary)
            tables.courseById.insert(course->courseId, course);
    });
}

void CourseEngine::setLessons(quint64 courseId, QVector<SnapshotLesson> lessons)
{
    // Stable, so lessons with equal start times keep the order they were passed in.
    std::stable_sort(lessons.begin(), lessons.end(), [](const SnapshotLesson &a, const SnapshotLesson &b) {
        return a.startTime < b.startTime;
    });
    const SnapshotLessons shared = shareRecords(lessons);
    m_tables.with([&](Tables &tables) {
        // The old ids go before the new ones are inserted; the other way round, a lesson present
        // in both lists would lose its fresh index entry.
        for (const SnapshotLessonPtr &old : std::exchange(tables.lessonsByCourse[courseId], shared))
            tables.lessonById.remove(old->lessonId);
        for (const SnapshotLessonPtr &lesson : shared)
            tables.lessonById.insert(lesson->lessonId, lesson);
    });
}

void CourseEngine::completeSnapshot()
{
    // Set before the signal, so a slot that asks isSnapshotCompleted() gets true.
    m_tables.with([](Tables &tables) { tables.snapshotCompleted = true; });
    Q_EMIT signalSnapshotCompleted();
}

void CourseEngine::clear()
{
    // Also resets the completed flag, and emits nothing.
    m_tables.set({});
}

} // namespace IxoEngine
