#pragma once

#include "messaging/AwaitingQuotes.h"
#include "messaging/ClusterEvents.h"
#include "messaging/HistoryPager.h"
#include "messaging/MessageDecoder.h"
#include "messaging/OnlineReceiver.h"
#include "messaging/SensitiveMarks.h"
#include "messaging/SensitiveWarnings.h"
#include "messaging/SpecificMessages.h"
#include "messaging/UnknownMessages.h"

namespace IxoChatEngine {

/// The collaborators behind what others send and the server keeps, wired to one another.
struct Incoming
{
    Incoming(ChatEngine &engine, DataStore &store, MessagePublisher &publisher, MemberLookup &members,
             const ReportViewer &viewer);

    /// Reloads kept bodies after each snapshot sync of the contacts engine, on \a engine's thread.
    void connectToContacts(QObject *engine);

    ClusterEvents events;
    MessageDecoder decoder;
    SensitiveMarks marks;
    SpecificMessages fetch;
    AwaitingQuotes awaiting;
    OnlineReceiver receiver;
    SensitiveWarnings sensitive;
    HistoryPager history;
    UnknownMessages unknown;
};

} // namespace IxoChatEngine
