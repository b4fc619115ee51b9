#pragma once

#include "platform/common/ChatMsg.h"
#include "support/Namespaces.h"

namespace IxoEngine {
class ChatEngine;
}

namespace IxoChatEngine {

/// False for a group that the user has left. Any other target is left to the send slots.
bool acceptsForwards(const ClusterID &target);

/// Sends a copy of \a msg through the slot for its type. False when it can't be forwarded.
bool forwardMessage(ChatEngine &engine, const ChatMsgPtr &msg, const ClusterID &target);

/// The text that is forwarded in place of a message that can't be sent as it is; empty for any other.
QString msgToString(const ChatMsg &msg);

} // namespace IxoChatEngine
