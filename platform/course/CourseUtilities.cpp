/*
 * Converts lesson lists to id strings and flat id triples to groups by course.
 */
#include "platform/course/CourseUtilities.h"

namespace IxoEngine::CourseUtilities {

QStringList idStrOfLessons(const SnapshotLessons &lessons)
{
    QStringList ids;
    for (const SnapshotLessonPtr &lesson : lessons) {
        if (lesson)
            ids << QString::number(lesson->lessonId);
    }
    return ids;
}

QMap<quint64, QPair<quint64, QVector<quint64>>>
convertLessonsInfo(const std::vector<std::tuple<quint64, quint64, quint64>> &lessons)
{
    QMap<quint64, QPair<quint64, QVector<quint64>>> courses;
    for (const auto &[schoolId, courseId, lessonId] : lessons) {
        auto &course = courses[courseId];
        // Overwritten by each tuple, so a course's last school stays. (1, 5, 11) and (1, 5, 10)
        // give 5 the value (1, [11, 10]); repeated lessons are kept.
        course.first = schoolId;
        course.second << lessonId;
    }
    return courses;
}

} // namespace IxoEngine::CourseUtilities
