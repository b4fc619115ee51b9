#pragma once

#include "platform/base/ProcessWide.h"
#include "platform/core/CoreEngine.h"
#include "support/Logging.h"

#include <QJsonValue>

namespace IxoChatEngine {

/// An id that the server gives as a number or as decimal text; else 0.
inline quint64 idIn(const QJsonValue &value)
{
    return value.toVariant().toULongLong();
}

inline quint64 signedInUid()
{
    return IxoEngine::CoreEngine::instance()->getCurrentUid();
}

/// Readies a manager that is a function-local static; its constructor calls this.
inline void liveUntilExit(QObject *manager)
{
    // Statics end in reverse order: made now, the category is still there when the manager's destructor logs.
    lcTeaching();
    if (!manager->parent())
        IxoBase::processWide(manager);
}

} // namespace IxoChatEngine
