#pragma once

#include "platform/common/ChatMsg.h"
#include "support/Namespaces.h"

namespace IxoChatEngine {

/// Tells the cloud disk which delivered message carries a share. A failure is only logged, on the network
/// thread: no receiver waits for the answer.
void reportFileMessage(const ChatMsg &msg);

} // namespace IxoChatEngine
