/*
 * Builds the collaborators for incoming messages and passes each the ones it depends on. Members
 * are constructed in the order of their declaration, so each must be declared after those it is
 * given.
 */
#include "messaging/Incoming.h"

#include "platform/contacts/ContactsEngine.h"

namespace IxoChatEngine {

Incoming::Incoming(ChatEngine &engine, DataStore &store, MessagePublisher &publisher, MemberLookup &members,
                   const ReportViewer &viewer)
    : events(engine, store, publisher, members),
      decoder(store, events, members),
      marks(engine, store, publisher),
      fetch(store, publisher, decoder, marks, viewer),
      receiver(engine, store, publisher, decoder, fetch, awaiting, marks, viewer),
      sensitive(store, marks, fetch),
      history(engine, store, decoder, fetch, awaiting, marks, viewer),
      unknown(engine, store, decoder)
{
}

void Incoming::connectToContacts(QObject *engine)
{
    // The connection ends with engine, not with this struct, so this struct must outlive engine or
    // the captured pointer would dangle.
    QObject::connect(
        ContactsEngine::instance(), &ContactsEngine::syncSnapshotComplete, engine,
        [this] { unknown.loadUnknownMsgs(); }, Qt::QueuedConnection);
}

} // namespace IxoChatEngine
