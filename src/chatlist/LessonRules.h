#pragma once

#include "chatlist/SnapshotTypes.h"
#include "platform/common/ClusterID.h"
#include "support/Namespaces.h"

namespace IxoChatEngine {

// Every course and lesson here may be null.

bool isSingleLesson(const CoursePtr &course);
bool isSingleLesson(const Lessons &lessons);
bool isUnknowLesson(const CoursePtr &course, const Lessons &lessons);
bool isRefreshedByTick(const LessonPtr &lesson);
/// 0 without a first lesson.
qint64 firstStartTime(const Lessons &lessons);
void removeTemporaryLesson(Lessons &lessons);

/// The course's chat, which holds its members.
ClusterID courseCluster(quint64 courseId);
/// The key of the course's row, which has a type of its own for a single-lesson course.
ClusterID courseKey(quint64 courseId, const CoursePtr &course);

/// The course's lessons that have a valid status and have not ended.
Lessons getValidLesson(quint64 schoolId, quint64 courseId);
/// Those that a row shows: valid ones that start within a day, or at any time in a single-lesson list.
Lessons filterLessons(const Lessons &lessons);

} // namespace IxoChatEngine
