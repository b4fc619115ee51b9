/*
 * Filters the stored lessons at each read, so what is shown follows the clock without a new store.
 */
#include "chatlist/CourseLessons.h"

#include "chatlist/LessonRules.h"

namespace IxoChatEngine {

Lessons CourseLessons::getLessonsForCluster(const ClusterID &key) const
{
    return filterLessons(recent(key));
}

bool CourseLessons::setDisabled(quint64 courseId, quint64 lessonId, bool disabled)
{
    // Reads a copy, so asking about a course without disabled lessons leaves no empty entry
    // behind.
    if (getDisabledLessonsForCluster(courseId).contains(lessonId) == disabled)
        return false;
    if (disabled)
        m_disabledLessons[courseId].insert(lessonId);
    else
        m_disabledLessons[courseId].remove(lessonId);
    return true;
}

} // namespace IxoChatEngine
