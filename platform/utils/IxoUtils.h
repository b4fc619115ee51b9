#pragma once

#include "platform/Export.h"

#include <QString>

namespace IxoUtils {

/// True at most once in \a seconds for the same \a key.
IXO_PLATFORM_EXPORT bool logDistinctForPeriod(const QString &key, int seconds);

/// A timing probe on the calling thread. Its end is reported to IxoTrack under \a name, with "kind" and
/// "milliseconds".
IXO_PLATFORM_EXPORT void startTrackTime(const QString &name, int kind);
IXO_PLATFORM_EXPORT void endTrackTime(const QString &name, int kind);

} // namespace IxoUtils
