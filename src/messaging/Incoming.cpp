#include "messaging/Incoming.h"

#include "listener/Listen.h"
#include "platform/contacts/ContactsEngine.h"

namespace IxoChatEngine {

Incoming::Incoming(ChatEngine &engine, DataStore &store, MessagePublisher &publisher, MemberLookup &members,
                   const ReportViewer &viewer, const VersionPass &unknownPass)
    : events(engine, store, publisher, members),
      decoder(store, events, members),
      fetch(store, publisher, decoder, viewer),
      receiver(engine, store, publisher, decoder, fetch, awaiting, viewer),
      sensitive(engine, store, publisher, fetch),
      history(engine, store, decoder, fetch, sensitive, viewer),
      unknown(engine, store, decoder, unknownPass)
{
}

void Incoming::subscribe(QObject *engine)
{
    routeTo(engine, receiver, &OnlineReceiver::onChatInGroup);
    routeTo(engine, receiver, &OnlineReceiver::onRichTextChatMsg);
    routeTo(engine, receiver, &OnlineReceiver::onChatEmoteInGroup);
    routeTo(engine, events, &ClusterEvents::onEventChatInGroup);
    routeTo(engine, fetch, &SpecificMessages::onResponseSpecificChatMsgs);
    routeTo(engine, history, &HistoryPager::onGetForwardChatInGroup);
    routeTo(engine, history, &HistoryPager::onGetBackwardChatInGroup);
    routeTo(engine, sensitive, &SensitiveWarnings::onSensitiveWarningChatInGroup);

    QObject::connect(
        ContactsEngine::instance(), &ContactsEngine::syncSnapshotComplete, engine,
        [this] { unknown.loadUnknownMsgs(); }, Qt::QueuedConnection);
}

} // namespace IxoChatEngine
