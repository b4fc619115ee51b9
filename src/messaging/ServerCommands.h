#pragma once

#include "platform/common/ChatMsg.h"
#include "platform/serverproxy/GroupChatMessages.h"
#include "support/Namespaces.h"

namespace IxoEngine {
class ChatEngine;
}

namespace IxoChatEngine {

class DataStore;
class HeldCommands;
class MessagePublisher;

/// Applies the recalls, hides, shows and pins that the server announces to a cluster. Engine thread.
class ServerCommands
{
public:
    ServerCommands(ChatEngine &engine, DataStore &store, MessagePublisher &publisher, HeldCommands &held);

    void onCancelChatInGroup(const CancelChatInGroup::Response &command);
    void onHideShowChatInGroup(const ChatHideShow::Response &command);
    void onHideShowSensitiveChatInGroup(const SensitiveChatHideShow::Response &command);
    /// The answer to requestModifyChatMsg() asks nothing of the engine.
    void onModifyChatAppendixInGroup(const ModifyChatAppendixInGroup::Response &) {}
    void onResponseSetChatOnTop(const SetChatOnTop::Response &command);
    /// A pin that the contacts engine has learnt of.
    void onMessageOnToped(const ClusterID &id, quint64 messageId, bool operateTop);

private:
    enum class Reason {
        Moderation,
        SensitiveContent,
    };

    /// Returns the target, or null when it is not stored. Either command class: each gives the same getters.
    template <typename Command>
    ChatMsgPtr hideOrShow(const Command &command, Reason reason);
    void fetchMessage(const ClusterID &id, quint64 msgId);

    ChatEngine &m_engine;
    DataStore &m_store;
    MessagePublisher &m_publisher;
    HeldCommands &m_held;
};

} // namespace IxoChatEngine
