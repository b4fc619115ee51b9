/*
 * Works in two passes over one snapshot. The first takes the primary and then the secondary
 * courses, stores their lessons, adds, sorts or removes their rows, and notes each key it
 * confirms. The second goes through all keys in the lessons store and retires those that were not
 * confirmed, so a course that has left the snapshot is found by its stored lessons and not by its
 * row. In both passes a course's lessons are stored before its row is added or sorted again.
 */
#include "chatlist/CourseRebuild.h"

#include "chatlist/ChatList.h"
#include "chatlist/LessonRules.h"
#include "platform/course/CourseEngine.h"
#include "platform/course/CourseUtilities.h"
#include "support/Logging.h"

namespace IxoChatEngine {

CourseRebuild::CourseRebuild(ChatListDataWorker &worker, ChatList &list, CourseLessons &lessons,
                             CourseRows &rows)
    : m_worker(worker),
      m_list(list),
      m_lessons(lessons),
      m_rows(rows)
{
}

void CourseRebuild::run()
{
    m_confirmed.clear();
    for (const CoursePtr &course : CourseEngine::instance()->primaryCourseList()) {
        // A course that the user is known not to be in stays unconfirmed, so the second pass
        // retires any lessons stored for it.
        if (course && m_rows.admit(course->courseId, course))
            takePrimary(course);
    }
    for (const CoursePtr &course : CourseEngine::instance()->secondaryCourseList()) {
        if (course && m_rows.admit(course->courseId, course))
            takeSecondary(course);
    }

    // The keys are a copy of the map's, so the retire steps can erase entries while the loop runs.
    for (const ClusterID &key : m_lessons.keys()) {
        if (m_confirmed.contains(key))
            continue;
        if (key.type() == ClusterType::SingleLesson)
            retireSingleLesson(key);
        else
            retire(key);
    }
}

void CourseRebuild::takePrimary(const CoursePtr &course)
{
    const Lessons lessons = CourseEngine::instance()->courseRecentLessons(course->schoolId, course->courseId);
    const bool unknown = isUnknowLesson(course, lessons);
    const bool single = isSingleLesson(course);
    qCInfo(lcChatList) << "Process Course" << course->schoolId << course->courseId << lessons.size()
                       << " isUnkown:" << unknown << " isSingle:" << single;
    // Leaves before the key is confirmed: lessons stored for it earlier are retired below, unless
    // the secondary list confirms the same key.
    if (unknown || single)
        return;

    const ClusterID key = courseCluster(course->courseId);
    m_confirmed.insert(key);
    m_rows.insertMapCourse2Lessons(key, lessons);
    // A listed row stays even when its lessons are now empty, but an empty course gets no new row.
    if (m_list.rows().contains(key))
        m_list.resort(key);
    else if (!lessons.isEmpty())
        m_rows.add(key);
    CourseRows::touchSchool(course->schoolId);
}

void CourseRebuild::takeSecondary(const CoursePtr &course)
{
    const ClusterID key = courseKey(course->courseId, course);
    // Confirmed before the test for unknown lessons, the other way round from takePrimary, so a
    // course that leaves early here keeps its row and stored lessons as they were.
    m_confirmed.insert(key);
    const Lessons lessons = getValidLesson(course->schoolId, course->courseId);
    if (!isSingleLesson(course) && isUnknowLesson(course, lessons))
        return;

    CourseRows::touchSchool(course->schoolId);
    m_rows.insertMapCourse2Lessons(key, lessons);
    if (!m_list.rows().contains(key)) {
        if (!lessons.isEmpty())
            m_rows.add(key);
    } else if (!lessons.isEmpty() || CourseRows::chatEngineHolds(key)) {
        m_list.resort(key);
    } else {
        // Neither lessons nor a chat are left to show. The empty entry stays in the store, and
        // retire passes over it later.
        m_list.remove(key);
    }
}

void CourseRebuild::retireSingleLesson(const ClusterID &key)
{
    if (m_list.rows().contains(key)) {
        qCInfo(lcChatList) << "remove session(1)";
        m_list.remove(key);
    }
    qCInfo(lcChatList) << "remove session(2)";
    // Erased with or without a row, since lessons can be stored for a course that is not listed.
    m_lessons.erase(key);
}

void CourseRebuild::retire(const ClusterID &key)
{
    const Lessons lessons = m_lessons.recent(key);
    // An entry that was emptied before has nothing more to clear, so later runs do not sort and
    // report its row again.
    if (lessons.isEmpty())
        return;

    const CoursePtr course = CourseEngine::instance()->getCourse(key.id());
    const bool hasChat = CourseRows::chatEngineHolds(key);
    const bool single = isSingleLesson(lessons);
    const bool unknown = isUnknowLesson(course, lessons);
    // A single-lesson list goes even if it has a chat. Other rows go only without a chat and with
    // the course gone or unknown: hasChat true and course null keeps the row, hasChat false and
    // course null removes it.
    if (single || (!hasChat && (!course || unknown))) {
        m_list.remove(key);
        qCInfo(lcChatList) << "remove session(4) iter.value():" << CourseUtilities::idStrOfLessons(lessons)
                           << " isSingleLesson:" << single << " !session: " << !hasChat
                           << " !course: " << !course << " isUnknowLesson:" << unknown;
        m_lessons.erase(key);
    } else {
        // The entry is emptied and not erased, so the row stays listed without lessons.
        m_lessons.store(key, {});
        m_list.resort(key);
        scheduleAuxiliaryData(m_worker, key);
    }
}

} // namespace IxoChatEngine
