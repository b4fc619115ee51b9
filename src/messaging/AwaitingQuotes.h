#pragma once

#include "platform/common/ChatMsg.h"
#include "platform/serverproxy/GroupChatMessages.h"
#include "support/Locked.h"
#include "support/Namespaces.h"

#include <map>

namespace IxoChatEngine {

/// Received messages, alone or in a history page, that wait for the messages they quote. A recall, hide or
/// show that reaches one of them meanwhile finds it in the store nowhere, so it is applied here. Any thread.
class AwaitingQuotes
{
public:
    void hold(const ChatMsgPtr &msg);
    void release(const ChatMsgPtr &msg);

    void onCancelChatInGroup(const CancelChatInGroup::Response &command);
    void onHideShowChatInGroup(const ChatHideShow::Response &command);
    void onHideShowSensitiveChatInGroup(const SensitiveChatHideShow::Response &command);

private:
    using Key = std::pair<ClusterID, quint64>;

    /// Either command class: each gives the same getters.
    template <typename Command>
    void hideOrShow(const Command &command, bool isSensitive);
    template <typename Command>
    ChatMsgPtr find(const Command &command) const;

    Locked<std::multimap<Key, ChatMsgPtr>> m_waiting;
};

} // namespace IxoChatEngine
