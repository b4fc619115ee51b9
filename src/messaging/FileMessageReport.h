#pragma once

#include "platform/common/ChatMsg.h"
#include "support/Namespaces.h"

namespace IxoChatEngine {

/// Tells the cloud disk which delivered message carries a share. A failure is only logged, on the thread of
/// \a context, and not at all once that is gone.
void reportFileMessage(QObject *context, const ChatMsg &msg);

} // namespace IxoChatEngine
