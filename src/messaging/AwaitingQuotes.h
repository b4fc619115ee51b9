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
    void onHideShowChatInGroup(const ChatHideShow::Response &command) { hideOrShow(command, false); }
    void onHideShowSensitiveChatInGroup(const SensitiveChatHideShow::Response &command)
    {
        hideOrShow(command, true);
    }

private:
    using Key = std::pair<ClusterID, quint64>;

    void hideOrShow(const HideShowCommand &command, bool isSensitive);
    ChatMsgPtr find(const TimelineCommand &command) const;

    Locked<std::multimap<Key, ChatMsgPtr>> m_waiting;
};

} // namespace IxoChatEngine
