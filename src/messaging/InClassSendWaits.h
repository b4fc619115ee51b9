#pragma once

#include "support/Locked.h"
#include "support/Namespaces.h"

#include <QtGlobal>

#include <map>

namespace IxoEngine {
class ChatEngine;
}

namespace IxoChatEngine {

class DataStore;

/// Times out messages of the store's in-class cache. A live class sends through ChatInClassEngine, which
/// keeps its own list, so no slot of this engine adds to this one.
class InClassSendWaits
{
public:
    InClassSendWaits(ChatEngine &engine, DataStore &store);

    void add(quint64 msgId, qint64 sentAtSecs);
    void failOverdueSends();

private:
    ChatEngine &m_engine;
    DataStore &m_store;
    Locked<std::map<quint64, qint64>> m_sentAtSecs;
};

} // namespace IxoChatEngine
