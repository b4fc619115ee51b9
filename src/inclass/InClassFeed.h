#pragma once

#include "async/BatchDispatcher.h"
#include "inclass/InClassTypes.h"

namespace IxoChatEngine {

/// Hands new messages to the view in small batches.
class InClassFeed
{
public:
    explicit InClassFeed(ChatInClassEngine &engine);

    /// The user's own message overtakes those that are waiting.
    void showOwn(const ChatInClassMessagePtr &msg) { m_batchDispatcher.pushFront(msg); }
    void showReceived(const ChatInClassMessagePtr &msg) { m_batchDispatcher.pushBack(msg); }
    void stop() { m_batchDispatcher.stop(); }

private:
    void emitReceivedBatch(const std::vector<ChatInClassMessagePtr> &batch);

    ChatInClassEngine &m_engine;
    BatchDispatcher<ChatInClassMessagePtr> m_batchDispatcher;
};

} // namespace IxoChatEngine
