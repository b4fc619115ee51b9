/*
 * Declares a thin layer between callers and the store, for reads that depend on the viewer and
 * changes that the engine must announce. It keeps references only, so the engine, store and viewer
 * must outlive it.
 */
#pragma once

#include "platform/common/ChatMsg.h"
#include "support/Namespaces.h"

#include <vector>

namespace IxoEngine {
class ChatEngine;
}

namespace IxoChatEngine {

class DataStore;
class ReportViewer;

/// The queries and changes of stored messages that need more than the store. Any thread.
class StoredMessages
{
public:
    StoredMessages(ChatEngine &engine, DataStore &store, const ReportViewer &viewer);

    bool queryChatMsgs(const ClusterID &id, std::vector<ChatMsgPtr> &msgs, int limit,
                       quint64 lastMsgID) const;
    bool queryChatMsgs(const ClusterID &id, std::vector<ChatMsgPtr> &msgs, quint64 srcMsgID,
                       quint64 destMsgID) const;

    bool clearAllChatMessage();
    void deleteMessage(const ChatMsgPtr &msg);
    void setIsPlayedStatus(const ChatMsgPtr &msg, bool isPlayed);

private:
    // Const, yet it changes the messages themselves in place, through the shared pointers.
    void adjustForViewer(const std::vector<ChatMsgPtr> &msgs) const;

    ChatEngine &m_engine;
    DataStore &m_store;
    const ReportViewer &m_viewer;
};

} // namespace IxoChatEngine
