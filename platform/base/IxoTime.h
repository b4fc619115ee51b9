#pragma once

#include "platform/Export.h"

#include <QDateTime>

#include <chrono>

/// The server's time: the local clock plus an offset that the host sets.
namespace IxoTime {

IXO_PLATFORM_EXPORT qint64 getMSecsSinceEpoch();
IXO_PLATFORM_EXPORT qint64 getSecsSinceEpoch();
IXO_PLATFORM_EXPORT QDateTime getDateTime();

IXO_PLATFORM_EXPORT void setOffset(std::chrono::milliseconds offset);

} // namespace IxoTime
