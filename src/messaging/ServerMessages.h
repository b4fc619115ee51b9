#pragma once

#include "platform/common/ChatMsg.h"
#include "platform/serverproxy/GroupChatMessages.h"
#include "support/Namespaces.h"

namespace IxoChatEngine {

ClusterID clusterOf(const ClusterMessage &message);

/// True, after a warning, when \a response reports a fault.
bool isFault(const MessageProcessor &response);

/// The message that takes the place of a command in its cluster's history.
ChatMsgPtr makeTip(ChatMsgType type, const TimelineMessage &command, quint64 talkerUid);
ChatMsgPtr makePinTip(const TimelineMessage &command, quint64 talkerUid, quint64 pinnedMsgId,
                      quint8 operation);

} // namespace IxoChatEngine
