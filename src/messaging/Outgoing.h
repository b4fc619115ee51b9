#pragma once

#include "messaging/AckTracker.h"
#include "messaging/GroupSettings.h"
#include "messaging/InClassSendWaits.h"
#include "messaging/MessageOperations.h"
#include "messaging/MessagePublisher.h"
#include "messaging/MessageSender.h"
#include "messaging/Outbox.h"
#include "messaging/SendRoad.h"
#include "messaging/SequenceForwardTool.h"
#include "messaging/ServerCommands.h"
#include "messaging/Translator.h"

namespace IxoChatEngine {

/// The collaborators behind what the user sends, and does to messages, wired to one another.
struct Outgoing
{
    Outgoing(ChatEngine &engine, DataStore &store, HeldCommands &held, const LifetimeGuard &guard,
             const ReportViewer &viewer);

    MessagePublisher publisher;
    /// Its worker calls the facade: stop it before anything else of the engine is destroyed.
    SequenceForwardTool forwarder;
    MessageOperations operations;
    AckTracker acks;
    /// The messages that a send or a resend is setting on their way, until each is in a wait of its send.
    ClaimSet resending;
    Outbox outbox;
    SendRoad road;
    MessageSender sender;
    ServerCommands commands;
    GroupSettings settings;
    Translator translator;
    InClassSendWaits inClassWaits;
};

} // namespace IxoChatEngine
