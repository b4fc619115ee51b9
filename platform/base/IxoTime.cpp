/*
 * Derives each form of the time from one sum of clock and offset, so they agree.
 */
#include "platform/base/IxoTime.h"

#include <atomic>

namespace IxoTime {
namespace {

std::atomic<qint64> offsetMSecs = 0;

} // namespace

qint64 getMSecsSinceEpoch()
{
    return QDateTime::currentMSecsSinceEpoch() + offsetMSecs;
}

qint64 getSecsSinceEpoch()
{
    // Drops the fraction: 1999 ms gives 1.
    return getMSecsSinceEpoch() / 1000;
}

QDateTime getDateTime()
{
    return QDateTime::fromMSecsSinceEpoch(getMSecsSinceEpoch());
}

// Replaces the earlier offset instead of adding to it.
void setOffset(std::chrono::milliseconds offset)
{
    offsetMSecs = offset.count();
}

} // namespace IxoTime
