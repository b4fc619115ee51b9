#pragma once

#include "support/Locked.h"

#include <QList>
#include <QMap>

namespace IxoChatEngine {

/// For each known slave class, whether the view has requested its messages. Safe from any thread.
class SlaveClassRequestMap
{
public:
    void init(const QList<quint64> &slaveClassIds);
    void clear();
    /// Ignores a class that init() has not named.
    void set(quint64 slaveClassId, bool isRequest);
    QList<quint64> getRequestedSlaveClassList(const QList<quint64> &slaveClassIds) const;

private:
    Locked<QMap<quint64, bool>> m_isRequested;
};

} // namespace IxoChatEngine
