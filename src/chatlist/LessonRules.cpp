#include "chatlist/LessonRules.h"

#include "platform/course/CourseEngine.h"

#include <algorithm>
#include <optional>

namespace IxoChatEngine {
namespace {

constexpr qint64 shownAheadSeconds = 86'400;
constexpr quint32 unknownLessonAttr = 1;

template <typename Predicate>
SnapshotLessons lessonsWhere(const SnapshotLessons &lessons, Predicate keep)
{
    SnapshotLessons kept;
    std::copy_if(lessons.begin(), lessons.end(), std::back_inserter(kept), keep);
    return kept;
}

bool hasValidStatus(const SnapshotLessonPtr &lesson)
{
    return lesson && lesson->lessonStatus >= LessonStatus::FirstValid
           && lesson->lessonStatus <= LessonStatus::LastValid;
}

std::optional<qint64> secondsToStart(const SnapshotLessonPtr &lesson)
{
    try {
        return CourseEngine::instance()->lessonTimeOffset(lesson, false);
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

bool isSingleLesson(const SnapshotCoursePtr &course)
{
    return course
           && (course->courseType == CourseType::SingleLesson
               || course->courseType == CourseType::SingleLessonVariant);
}

bool isSingleLesson(const SnapshotLessons &lessons)
{
    const SnapshotLessonPtr first = lessons.value(0);
    return first
           && (first->lessonType == LessonType::Single || first->lessonType == LessonType::SingleVariant);
}

bool isUnknowLesson(const SnapshotCoursePtr &course, const SnapshotLessons &lessons)
{
    const SnapshotLessonPtr first = lessons.value(0);
    return course && first && course->courseAttr == 0 && first->lessonAttr == unknownLessonAttr;
}

bool isRefreshedByTick(const SnapshotLessonPtr &lesson)
{
    return lesson && lesson->lessonAttrFlag == 0 && lesson->lessonAttr != 0;
}

qint64 firstStartTime(const SnapshotLessons &lessons)
{
    const SnapshotLessonPtr first = lessons.value(0);
    return first ? first->startTime : 0;
}

void removeTemporaryLesson(SnapshotLessons &lessons)
{
    lessons = lessonsWhere(lessons, [](const SnapshotLessonPtr &lesson) {
        return !lesson || lesson->lessonType != LessonType::Temporary;
    });
}

ClusterID courseCluster(quint64 courseId)
{
    return {courseId, ClusterType::Group};
}

ClusterID courseKey(quint64 courseId, const SnapshotCoursePtr &course)
{
    return {courseId, isSingleLesson(course) ? ClusterType::SingleLesson : ClusterType::Group};
}

SnapshotLessons getValidLesson(quint64 schoolId, quint64 courseId)
{
    const CourseEngine *engine = CourseEngine::instance();
    return lessonsWhere(engine->courseLessons(schoolId, courseId, false), [engine](const auto &lesson) {
        return hasValidStatus(lesson) && engine->lessonState(lesson) != CourseEngine::Ended;
    });
}

SnapshotLessons filterLessons(const SnapshotLessons &lessons)
{
    return lessonsWhere(lessons, [single = isSingleLesson(lessons)](const SnapshotLessonPtr &lesson) {
        const auto offset = hasValidStatus(lesson) ? secondsToStart(lesson) : std::nullopt;
        return offset && (single || *offset < shownAheadSeconds);
    });
}

} // namespace IxoChatEngine
