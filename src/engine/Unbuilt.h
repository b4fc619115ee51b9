#pragma once

#include "support/Logging.h"

namespace IxoChatEngine {

/// Warns of a slot that has no implementation yet, and refuses.
template <typename Result>
Result unbuilt(const char *slot)
{
    qCWarning(lcEngine) << "not implemented:" << slot;
    if constexpr (std::is_same_v<Result, int>)
        return -1;
    else
        return Result();
}

} // namespace IxoChatEngine
