#pragma once

#include "platform/common/ClusterID.h"
#include "support/Namespaces.h"

namespace IxoEngine {
class ChatEngine;
}

namespace IxoChatEngine {

class DataStore;

/// Opens a chat and tells the client what belongs above it: a warning, a pinned message. Any thread.
class ChatOpener
{
public:
    ChatOpener(ChatEngine &engine, DataStore &store);

    void chatWith(const ClusterID &id, const ClusterID &oldId);
    void floatChatWith(const ClusterID &id);

private:
    void announceOpened(const ClusterID &id, bool isShownAgain);
    void announcePinnedMessage(const ClusterID &id);

    ChatEngine &m_engine;
    DataStore &m_store;
};

} // namespace IxoChatEngine
