#pragma once

#include "platform/common/ChatMsg.h"
#include "support/Namespaces.h"

namespace IxoChatEngine {

/// The extra of a forwarded copy of \a msg: its file is to be shared, not moved the way the original's was.
QString makeShareExtra(const ChatMsg &msg);

} // namespace IxoChatEngine
