/*
 * Keeps one flag per slave class behind a lock that each method takes for itself. init() decides
 * which ids are known, set() changes only those, and the query filters the caller's list by the
 * flags.
 */
#include "inclass/SlaveClassRequestMap.h"

#include <algorithm>

namespace IxoChatEngine {

void SlaveClassRequestMap::init(const QList<quint64> &slaveClassIds)
{
    // Adds to the present entries: ids from an earlier call stay, and a repeated id goes back to
    // false.
    m_isRequested.with([&](auto &isRequested) {
        for (const quint64 id : slaveClassIds)
            isRequested.insert(id, false);
    });
}

void SlaveClassRequestMap::clear()
{
    m_isRequested.set({});
}

void SlaveClassRequestMap::set(quint64 slaveClassId, bool isRequest)
{
    m_isRequested.with([&](auto &isRequested) {
        if (isRequested.contains(slaveClassId))
            isRequested.insert(slaveClassId, isRequest);
    });
}

QList<quint64> SlaveClassRequestMap::getRequestedSlaveClassList(const QList<quint64> &slaveClassIds) const
{
    // Filters on a snapshot, outside the lock. An unknown id reads as false and is left out.
    const QMap<quint64, bool> isRequested = m_isRequested.get();
    QList<quint64> requested;
    std::copy_if(slaveClassIds.cbegin(), slaveClassIds.cend(), std::back_inserter(requested),
                 [&](quint64 id) { return isRequested.value(id); });
    return requested;
}

} // namespace IxoChatEngine
