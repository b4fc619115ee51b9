#pragma once

#include "messaging/MessagePublisher.h"
#include "platform/common/ChatMsg.h"
#include "platform/serverproxy/GroupChatMessages.h"
#include "support/Namespaces.h"

#include <optional>

namespace IxoEngine {
class ChatEngine;
}

namespace IxoChatEngine {

class AwaitingQuotes;
class DataStore;
class MessageDecoder;
class ReportViewer;
class SensitiveMarks;
class SpecificMessages;

/// Takes in the messages that others send while the user is online. Engine thread.
class OnlineReceiver
{
public:
    OnlineReceiver(ChatEngine &engine, DataStore &store, MessagePublisher &publisher, MessageDecoder &decoder,
                   SpecificMessages &fetch, AwaitingQuotes &awaiting, SensitiveMarks &marks,
                   const ReportViewer &viewer);

    void onChatInGroup(const ChatInGroup::Response &response);
    /// Stores a rich-text message or notice and brings it before the user, marked when a sensitive warning
    /// waits for it.
    void onRichTextChatMsg(const RichTextChatMsg::Response &response);
    void onChatEmoteInGroup(const ChatEmoteInGroup::Response &response);

    /// Stores \a msg and brings it before the user, marked when a sensitive warning waits for it.
    void processOnlineMessage(const ChatMsgPtr &msg);

private:
    void publishOnline(const ChatMsgPtr &msg);
    void publishRichText(const ChatMsgPtr &msg);
    /// Stores \a msg as its viewer may see it. Nothing when that viewer may not know of it, or when it is
    /// stored out of sight.
    std::optional<MessagePublisher::Stored> storeForViewer(const ChatMsgPtr &msg);
    /// Processes \a msg once the message that it quotes is stored, or the fetch has been given up.
    void processAfterQuote(const ChatMsgPtr &msg);

    ChatEngine &m_engine;
    DataStore &m_store;
    MessagePublisher &m_publisher;
    MessageDecoder &m_decoder;
    SpecificMessages &m_fetch;
    AwaitingQuotes &m_awaiting;
    SensitiveMarks &m_marks;
    const ReportViewer &m_viewer;
};

} // namespace IxoChatEngine
