#pragma once

#include "platform/core/CoreEngine.h"
#include "support/LiveUntilExit.h"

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

} // namespace IxoChatEngine
