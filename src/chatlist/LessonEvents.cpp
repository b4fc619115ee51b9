/*
 * Translates single course events into changes of the lessons store and the list. Each handler
 * looks the course up again in the course engine, derives the row's key from it, and picks the
 * lessons by the course's kind. Lessons are stored before a row is added or refreshed, and whether
 * a row without lessons may stay depends on the chat engine holding a session for it.
 */
#include "chatlist/LessonEvents.h"

#include "chatlist/ChatList.h"
#include "chatlist/LessonRules.h"
#include "platform/course/CourseEngine.h"
#include "support/Logging.h"

namespace IxoChatEngine {
namespace {

// Any other code takes the lesson's disabled mark away again.
constexpr uint classroomDisabledCode = 2;

// A single-lesson course shows its valid lessons and an unknown one shows none. For the rest the
// valid lessons serve only to test for unknown, and the engine's recent lessons are returned; with
// no valid lesson that test is false, so the recent ones are used then as well.
Lessons lessonsForRow(quint64 schoolId, quint64 courseId, const CoursePtr &course)
{
    Lessons valid = getValidLesson(schoolId, courseId);
    if (isSingleLesson(course))
        return valid;
    if (isUnknowLesson(course, valid))
        return {};
    return CourseEngine::instance()->courseRecentLessons(schoolId, courseId);
}

} // namespace

LessonEvents::LessonEvents(ChatList &list, CourseLessons &lessons, CourseRows &rows)
    : m_list(list),
      m_lessons(lessons),
      m_rows(rows)
{
}

void LessonEvents::courseAdded(quint64 schoolId, quint64 courseId)
{
    const CoursePtr course = CourseEngine::instance()->getCourse(courseId);
    const ClusterID key = courseKey(courseId, course);
    // A listed course is left alone here; changes to its lessons arrive through lessonsChanged.
    if (m_list.rows().contains(key))
        return;
    if (const Lessons lessons = lessonsForRow(schoolId, courseId, course); !lessons.isEmpty())
        addCourse(schoolId, key, lessons);
}

void LessonEvents::courseRemoved(quint64 courseId)
{
    const CoursePtr course = CourseEngine::instance()->getCourse(courseId);
    // Without the course its kind is lost and courseKey falls back to Group. Course 7 is then
    // tried as Group 7 and as SingleLesson 7.
    std::vector keys{courseKey(courseId, course)};
    // A course that is forgotten already may have been of either kind.
    if (!course)
        keys.emplace_back(courseId, ClusterType::SingleLesson);

    for (const ClusterID &key : keys) {
        // A row with a chat behind it outlives its course.
        if (!CourseRows::chatEngineHolds(key))
            m_rows.drop(key);
    }
}

void LessonEvents::lessonsChanged(quint64 schoolId, quint64 courseId, const QVector<quint64> &lessonIds)
{
    const CoursePtr course = CourseEngine::instance()->getCourse(courseId);
    if (!m_rows.admit(courseId, course))
        return;

    const ClusterID key = courseKey(courseId, course);
    Lessons lessons = lessonsForRow(schoolId, courseId, course);
    // Taken before temporary lessons are filtered out, so a temporary lesson counts as present in
    // the check at the end.
    const QStringList storedIds = m_rows.setMapCourse2Lessons(key, lessons);
    const SessionPtr row = m_list.rows().findSession(key);
    if (row) {
        refreshListed(schoolId, *row, lessons);
    } else if (!lessons.isEmpty()) {
        // Temporary lessons alone do not bring up a new row. If others remain, addCourse stores
        // the shortened list over the full one stored above.
        removeTemporaryLesson(lessons);
        if (lessons.isEmpty())
            return;
        addCourse(schoolId, key, lessons);
    }

    qCInfo(lcChatList) << "found session" << bool(row) << " lessons: " << storedIds;
    for (const quint64 lessonId : lessonIds) {
        if (!storedIds.contains(QString::number(lessonId)))
            Q_EMIT CourseEngine::instance()->signalLessonMissedFromCourseRecentLessons(schoolId, courseId,
                                                                                       lessonId);
    }
}

void LessonEvents::attendanceChanged(quint64 courseId)
{
    m_list.updateSessionInPlace(courseKey(courseId, CourseEngine::instance()->getCourse(courseId)));
}

void LessonEvents::classroomStarted(quint64 courseId, quint64 classroomId, uint code)
{
    // Only a real change of the mark updates the row, so repeated starts with the same outcome
    // cost nothing.
    if (m_lessons.setDisabled(courseId, classroomId, code == classroomDisabledCode))
        m_list.updateSessionInPlace(courseCluster(courseId));
}

// The caller's pointer keeps the row alive when drop takes it out of the list.
void LessonEvents::refreshListed(quint64 schoolId, const Session &row, const Lessons &lessons)
{
    const ClusterID key = row.clusterID();
    if (lessons.isEmpty() && !CourseRows::chatEngineHolds(key)) {
        // With a help time of 1000, a first lesson at 1000 keeps the row's place and one at 900
        // sorts it again. A row that has lost its lessons but has a chat is sorted again too,
        // whatever its help time.
        m_rows.drop(key);
    } else if (!lessons.isEmpty() && qint64(row.helpTime()) == firstStartTime(lessons)) {
        m_list.updateSessionInPlace(key);
    } else {
        m_list.resort(key);
        CourseRows::touchSchool(schoolId);
    }
}

void LessonEvents::addCourse(quint64 schoolId, const ClusterID &key, const Lessons &lessons)
{
    // Stored first, so that whatever reads the lessons when the row arrives finds them.
    m_rows.insertMapCourse2Lessons(key, lessons);
    m_rows.add(key);
    CourseRows::touchSchool(schoolId);
}

} // namespace IxoChatEngine
