#pragma once

#include <QSharedPointer>
#include <QVector>

namespace IxoEngine {

/// The codes in the two records that the chat list tells apart; the server knows more.
namespace CourseType {
inline constexpr quint16 Standard = 1;
inline constexpr quint16 SingleLesson = 3;
inline constexpr quint16 SingleLessonVariant = 6;
} // namespace CourseType

namespace LessonType {
inline constexpr quint16 Standard = 1;
inline constexpr quint16 Temporary = 2;
inline constexpr quint16 Single = 3;
inline constexpr quint16 SingleVariant = 6;
} // namespace LessonType

namespace LessonStatus {
inline constexpr quint8 FirstValid = 1;
inline constexpr quint8 LastValid = 3;
} // namespace LessonStatus

/// A record that was handed out never changes.
struct SnapshotCourse
{
    quint64 schoolId = 0;
    quint64 courseId = 0;
    quint16 courseType = CourseType::Standard;
    quint32 courseAttr = 0;
};

/// A record that was handed out never changes. Times are seconds since the epoch.
struct SnapshotLesson
{
    quint64 schoolId = 0;
    quint64 courseId = 0;
    quint64 lessonId = 0;
    quint16 lessonType = LessonType::Standard;
    quint8 lessonStatus = LessonStatus::FirstValid;
    qint64 startTime = 0;
    qint64 endTime = 0;
    quint32 lessonAttr = 0;
    quint8 lessonAttrFlag = 0;
};

using SnapshotCoursePtr = QSharedPointer<SnapshotCourse>;
using SnapshotLessonPtr = QSharedPointer<SnapshotLesson>;
using SnapshotCourses = QVector<SnapshotCoursePtr>;
using SnapshotLessons = QVector<SnapshotLessonPtr>;

} // namespace IxoEngine
