#pragma once

#include "platform/common/ChatMsg.h"
#include "platform/common/UnknownMsgRecord.h"
#include "support/Namespaces.h"

namespace IxoEngine {
class ChatEngine;
}

namespace IxoChatEngine {

class DataStore;
class MessageDecoder;

/// The record that keeps the \a length bytes of the body of \a msg, whose type this version does not know,
/// for a later one.
UnknownMsgRecord makeUnknownRecord(const ChatMsg &msg, ChatMsgType receivedType,
                                   UnknownMsgRecord::Source source, quint32 command, quint32 length,
                                   const char *body);

/// Decodes the kept bodies again, once for each user and application version. Engine thread.
class UnknownMessages
{
public:
    UnknownMessages(ChatEngine &engine, DataStore &store, MessageDecoder &decoder);

    void loadUnknownMsgs();

private:
    /// Whether the record has done its work and can go.
    bool retry(const UnknownMsgRecord &record);
    bool retryPreview(const UnknownMsgRecord &record, QByteArray &body);

    ChatEngine &m_engine;
    DataStore &m_store;
    MessageDecoder &m_decoder;
};

} // namespace IxoChatEngine
