#pragma once

#include "platform/common/ClusterID.h"
#include "platform/course/Snapshot.h"
#include "support/Namespaces.h"

namespace IxoChatEngine {

// Every course and lesson here may be null.

bool isSingleLesson(const SnapshotCoursePtr &course);
bool isSingleLesson(const SnapshotLessons &lessons);
bool isUnknowLesson(const SnapshotCoursePtr &course, const SnapshotLessons &lessons);
bool isRefreshedByTick(const SnapshotLessonPtr &lesson);
/// 0 without a first lesson.
qint64 firstStartTime(const SnapshotLessons &lessons);
void removeTemporaryLesson(SnapshotLessons &lessons);

/// The course's chat, which holds its members.
ClusterID courseCluster(quint64 courseId);
/// The key of the course's row, which has a type of its own for a single-lesson course.
ClusterID courseKey(quint64 courseId, const SnapshotCoursePtr &course);

/// The course's lessons that have a valid status and have not ended.
SnapshotLessons getValidLesson(quint64 schoolId, quint64 courseId);
/// Those that a row shows: valid ones that start within a day, or at any time in a single-lesson list.
SnapshotLessons filterLessons(const SnapshotLessons &lessons);

} // namespace IxoChatEngine
