/*
 * Builds the sending side's objects and passes each the ones it works with.
 */
#include "messaging/Outgoing.h"

namespace IxoChatEngine {

// Members are built in the header's order, so operations gets a callback to road before road
// exists and must not call it while being constructed.
Outgoing::Outgoing(ChatEngine &engine, DataStore &store, HeldCommands &held, const LifetimeGuard &guard,
                   const ReportViewer &viewer)
    : publisher(engine, store),
      forwarder(engine),
      operations(engine, store, publisher, [this](quint64 localId) { return road.isUnderWay(localId); }),
      acks(engine, store, publisher, operations, forwarder),
      outbox(acks, resending),
      road(engine, store, publisher, forwarder, acks, resending, guard),
      sender(publisher, road, outbox, viewer),
      commands(engine, store, publisher, held),
      settings(engine, store, publisher),
      translator(engine, store, guard),
      inClassWaits(engine, store)
{
}

} // namespace IxoChatEngine
