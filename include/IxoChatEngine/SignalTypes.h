#pragma once

// The shared types that the engine's signals carry, as Qt meta-types under the names that the engine gives
// them. The engine declares them itself: the common engine's headers leave them undeclared. Qt declares the
// vectors of them with them: std::vector<ChatMsgPtr>, Sessions and std::vector<ClusterID>.

#include "platform/common/ChatMsg.h"
#include "platform/common/ClusterID.h"
#include "platform/common/Session.h"

#include <QMetaType>

Q_DECLARE_METATYPE(IxoEngine::ClusterID)
Q_DECLARE_METATYPE(IxoEngine::ChatMsgPtr)
Q_DECLARE_METATYPE(IxoEngine::SessionPtr)
