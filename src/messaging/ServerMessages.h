#pragma once

#include "platform/common/ChatMsg.h"
#include "platform/serverproxy/GroupChatMessages.h"
#include "support/Namespaces.h"

namespace IxoChatEngine {

// Templates over the message classes: each class gives the getters, and no base class is relied on.

/// The cluster of any message that has GetClusterID() and GetClusterType().
template <typename Message>
ClusterID clusterOf(const Message &message)
{
    return ClusterID(message.GetClusterID(), ClusterType(message.GetClusterType()));
}

/// True, after a warning, when \a response reports a fault.
bool isFault(const MessageProcessor &response);

/// The message that takes the place of a command in its cluster's history.
template <typename Command>
ChatMsgPtr makeTip(ChatMsgType type, const Command &command, quint64 talkerUid)
{
    auto tip = std::make_shared<ChatMsg>();
    tip->setType(type);
    tip->setClusterID(clusterOf(command));
    tip->setMsgID(command.GetMsgID());
    tip->setTime(command.GetTimestamp());
    tip->setTalkerUID(talkerUid);
    tip->setSentStatus(SentStatus::Sent);
    return tip;
}

template <typename Command>
ChatMsgPtr makePinTip(const Command &command, quint64 talkerUid, quint64 pinnedMsgId, quint8 operation)
{
    ChatMsgPtr tip = makeTip(ChatMsgType::PinTip, command, talkerUid);
    tip->setMessageTop(operation == PinOperation::Pin);
    tip->messageToTop(pinnedMsgId, operation, QString());
    tip->setWeakUnread();
    return tip;
}

} // namespace IxoChatEngine
