#pragma once

#include "platform/Export.h"
#include "platform/course/Snapshot.h"

#include <QMap>
#include <QStringList>

#include <tuple>
#include <vector>

namespace IxoEngine::CourseUtilities {

/// The ids in decimal, in list order. A null lesson has none.
IXO_PLATFORM_EXPORT QStringList idStrOfLessons(const SnapshotLessons &lessons);

/// Groups (school, course, lesson) ids by course: each value is the school and the lessons, in their order.
IXO_PLATFORM_EXPORT QMap<quint64, QPair<quint64, QVector<quint64>>>
convertLessonsInfo(const std::vector<std::tuple<quint64, quint64, quint64>> &lessons);

} // namespace IxoEngine::CourseUtilities
