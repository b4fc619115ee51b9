#pragma once

#include "platform/course/Snapshot.h"
#include "support/Namespaces.h"

#include <QSharedPointer>
#include <QVector>

namespace IxoChatEngine {

/// The course engine's records, in the form in which its interface hands them out.
using CoursePtr = QSharedPointer<SnapshotCourse>;
using LessonPtr = QSharedPointer<SnapshotLesson>;
using Lessons = QVector<LessonPtr>;

} // namespace IxoChatEngine
