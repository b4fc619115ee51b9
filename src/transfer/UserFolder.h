#pragma once

#include "platform/base/IxoBaseUtils.h"
#include "platform/core/CoreEngine.h"

namespace IxoChatEngine {

/// The signed-in user's folder for one kind of media. It is not created.
inline QString userFolder(QLatin1String kind)
{
    return QStringLiteral("%1/%2/%3")
        .arg(IxoBaseUtils::getServer2path(), kind,
             QString::number(IxoEngine::CoreEngine::instance()->getCurrentUid()));
}

} // namespace IxoChatEngine
