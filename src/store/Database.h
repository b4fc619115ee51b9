#pragma once

#include "platform/common/DataBaseEngine.h"
#include "support/Namespaces.h"

namespace IxoChatEngine {

/// The message database. Only the store uses it.
inline DataBaseEngine &database()
{
    return *DataBaseEngine::instance();
}

} // namespace IxoChatEngine
