#pragma once

#include "IxoChatEngine/CallbackRegistry.h"

namespace IxoChatEngine {

template <typename T>
using MessageCallback = std::function<void(std::shared_ptr<T>)>;

/// Returns the message to deliver, which must be a T, or null to drop it.
template <typename T>
using MessageFilter = std::function<std::shared_ptr<ListenAble>(std::shared_ptr<T>)>;

} // namespace IxoChatEngine
