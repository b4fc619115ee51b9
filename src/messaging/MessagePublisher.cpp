/*
 * Puts a message into the store and tells the interface about it through the engine's signals.
 * publish() runs three steps in order, store, announce and show, and what the store reports back
 * decides which session signal goes out. The class keeps no state beyond its references to the
 * engine and the store.
 */
#include "messaging/MessagePublisher.h"

#include "IxoChatEngine/ChatEngine.h"
#include "platform/contacts/ContactsEngine.h"
#include "store/DataStore.h"
#include "support/Logging.h"

namespace IxoChatEngine {

MessagePublisher::MessagePublisher(ChatEngine &engine, DataStore &store) : m_engine(engine), m_store(store) {}

bool MessagePublisher::publish(const ChatMsgPtr &msg, bool isNeedToBottom)
{
    const Stored stored = store(msg);
    announce(stored);
    emitReceiveChatMsgSignal(msg, isNeedToBottom);
    return stored.isSaved;
}

MessagePublisher::Stored MessagePublisher::store(const ChatMsgPtr &msg)
{
    Stored stored;
    stored.session = m_store.addChatMsg(msg, stored.isNew, &stored.isSaved);
    return stored;
}

void MessagePublisher::announce(const Stored &stored)
{
    // A null session falls through to announceUpdate(), which drops it, so neither session signal
    // is emitted.
    if (stored.session && stored.isNew)
        Q_EMIT m_engine.addSessions({stored.session}, true);
    else
        announceUpdate(stored.session);
}

void MessagePublisher::emitReceiveChatMsgSignal(const ChatMsgPtr &msg, bool isNeedToBottom)
{
    // A message for a chat that isn't open has been stored and announced by now; just this signal
    // is left out.
    if (msg->isIgnore() || !isOpen(msg->clusterID()))
        return;
    qCInfo(lcMessaging) << "receive Chat Msg, content:" << msg->content();
    Q_EMIT m_engine.receiveChatMsg(msg, isNeedToBottom);
}

void MessagePublisher::announceUpdate(const SessionPtr &session)
{
    if (session)
        Q_EMIT m_engine.updateSessions({session}, true);
}

void MessagePublisher::noticeUnlessMuted(const ChatMsgPtr &msg)
{
    const auto cluster = ContactsEngine::instance()->getClusterInfo(msg->clusterID(), false);
    // A known cluster without a user config is treated like a muted one.
    const auto config = cluster ? cluster->userConfig() : nullptr;
    if (config && !config->isMsgFree())
        Q_EMIT m_engine.noticeChatMsg(msg);
}

bool MessagePublisher::isOpen(const ClusterID &id) const
{
    return m_store.isChatWith(id) || m_store.isFloatChatWith(id);
}

} // namespace IxoChatEngine
