#include "messaging/Outgoing.h"

#include "listener/Listen.h"
#include "platform/contacts/ContactsEngine.h"

namespace IxoChatEngine {

Outgoing::Outgoing(ChatEngine &engine, DataStore &store, HeldCommands &held, const LifetimeGuard &guard,
                   const ReportViewer &viewer)
    : publisher(engine, store),
      forwarder(engine),
      operations(engine, store, publisher),
      acks(engine, store, publisher, operations, forwarder),
      outbox(acks),
      road(engine, store, publisher, forwarder, guard),
      sender(publisher, road, outbox, viewer),
      commands(engine, store, publisher, held),
      settings(engine, store, publisher),
      translator(engine, store),
      inClassWaits(engine, store)
{
}

void Outgoing::subscribe(QObject *engine)
{
    routeTo(engine, acks, &AckTracker::onChatRecvAck);
    routeTo(engine, operations, &MessageOperations::onOperateNoticeOnTopResponse);
    routeTo(engine, commands, &ServerCommands::onCancelChatInGroup);
    routeTo(engine, commands, &ServerCommands::onHideShowChatInGroup);
    routeTo(engine, commands, &ServerCommands::onHideShowSensitiveChatInGroup);
    routeTo(engine, commands, &ServerCommands::onModifyChatAppendixInGroup);
    routeTo(engine, commands, &ServerCommands::onResponseSetChatOnTop);
    routeTo(engine, settings, &GroupSettings::onGetGroupATMsgIDList);
    routeTo(engine, settings, &GroupSettings::onGroupUserCfgChangedInform);
    routeTo(engine, settings, &GroupSettings::onSetGroupGlobalSetting);
    routeTo(engine, settings, &GroupSettings::onSetGroupMemberSilence);
    routeTo(engine, settings, &GroupSettings::onSetGroupNotice);

    QObject::connect(
        ContactsEngine::instance(), &ContactsEngine::messageOnToped, engine,
        [this](const ClusterID &id, quint64 messageId, bool operateTop) {
            commands.onMessageOnToped(id, messageId, operateTop);
        },
        Qt::QueuedConnection);
}

} // namespace IxoChatEngine
