/*
 * Holds the tests that decide a course's kind, its row key and which lessons count. Kind and
 * unknown state are read from the first lesson of a list, so the order of lessons matters to
 * callers. The filters build new lists and keep that order.
 */
#include "chatlist/LessonRules.h"

#include "platform/course/CourseEngine.h"

#include <algorithm>
#include <optional>

namespace IxoChatEngine {
namespace {

constexpr qint64 shownAheadSeconds = 86'400;
constexpr quint32 unknownLessonAttr = 1;

template <typename Predicate>
Lessons lessonsWhere(const Lessons &lessons, Predicate keep)
{
    Lessons kept;
    std::copy_if(lessons.begin(), lessons.end(), std::back_inserter(kept), keep);
    return kept;
}

// Both ends of the range count as valid, and a null lesson does not.
bool hasValidStatus(const LessonPtr &lesson)
{
    return lesson && lesson->lessonStatus >= LessonStatus::FirstValid
           && lesson->lessonStatus <= LessonStatus::LastValid;
}

std::optional<qint64> secondsToStart(const LessonPtr &lesson)
{
    // Whatever the engine throws becomes an empty result, so filterLessons leaves out that one
    // lesson and still returns the others.
    try {
        return CourseEngine::instance()->lessonTimeOffset(lesson, false);
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

bool isSingleLesson(const CoursePtr &course)
{
    return course
           && (course->courseType == CourseType::SingleLesson
               || course->courseType == CourseType::SingleLessonVariant);
}

bool isSingleLesson(const Lessons &lessons)
{
    // For an empty list value(0) gives a null lesson, so the answer is false.
    const LessonPtr first = lessons.value(0);
    return first
           && (first->lessonType == LessonType::Single || first->lessonType == LessonType::SingleVariant);
}

bool isUnknowLesson(const CoursePtr &course, const Lessons &lessons)
{
    const LessonPtr first = lessons.value(0);
    // Both the course and its first lesson must say so. A null course or an empty list is
    // therefore not unknown.
    return course && first && course->courseAttr == 0 && first->lessonAttr == unknownLessonAttr;
}

bool isRefreshedByTick(const LessonPtr &lesson)
{
    return lesson && lesson->lessonAttrFlag == 0 && lesson->lessonAttr != 0;
}

qint64 firstStartTime(const Lessons &lessons)
{
    const LessonPtr first = lessons.value(0);
    return first ? first->startTime : 0;
}

void removeTemporaryLesson(Lessons &lessons)
{
    lessons = lessonsWhere(lessons, [](const LessonPtr &lesson) {
        // Null entries are kept, unlike in the two filters below.
        return !lesson || lesson->lessonType != LessonType::Temporary;
    });
}

ClusterID courseCluster(quint64 courseId)
{
    return {courseId, ClusterType::Group};
}

ClusterID courseKey(quint64 courseId, const CoursePtr &course)
{
    // A null course counts as a group: course 7 gives Group 7 unless it is known to be a
    // single-lesson course.
    return {courseId, isSingleLesson(course) ? ClusterType::SingleLesson : ClusterType::Group};
}

Lessons getValidLesson(quint64 schoolId, quint64 courseId)
{
    const CourseEngine *engine = CourseEngine::instance();
    return lessonsWhere(engine->courseLessons(schoolId, courseId, false), [engine](const auto &lesson) {
        // The status test comes first, so lessonState is not asked about a null lesson.
        return hasValidStatus(lesson) && engine->lessonState(lesson) != CourseEngine::Ended;
    });
}

Lessons filterLessons(const Lessons &lessons)
{
    // Judged once on the whole list, before any lesson is left out.
    return lessonsWhere(lessons, [single = isSingleLesson(lessons)](const LessonPtr &lesson) {
        const auto offset = hasValidStatus(lesson) ? secondsToStart(lesson) : std::nullopt;
        // An offset of 86,399 passes and 86,400 does not. There is no lower limit, so an offset
        // below zero passes too.
        return offset && (single || *offset < shownAheadSeconds);
    });
}

} // namespace IxoChatEngine
