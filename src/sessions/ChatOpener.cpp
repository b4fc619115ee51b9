#include "sessions/ChatOpener.h"

#include "IxoChatEngine/ChatEngine.h"
#include "IxoChatEngine/SensitiveChatManager.h"
#include "platform/contacts/ContactsEngine.h"
#include "platform/core/CoreEngine.h"
#include "store/DataStore.h"
#include "support/Logging.h"

namespace IxoChatEngine {

namespace {

bool isGroupOfUser(const ClusterID &id)
{
    if (id.id() == 0 || id.type() != ClusterType::Group)
        return false;
    const std::shared_ptr<ClusterInfo> info = ContactsEngine::instance()->getClusterInfo(id, false);
    return info && info->isValid(CoreEngine::instance()->getCurrentUid());
}

} // namespace

ChatOpener::ChatOpener(ChatEngine &engine, DataStore &store) : m_engine(engine), m_store(store) {}

void ChatOpener::chatWith(const ClusterID &id, const ClusterID &oldId)
{
    qCInfo(lcSessions) << "chat with id:" << id.id() << ", oldId:" << oldId.id();
    SensitiveChatManager::instance().clearSensitiveInfo(oldId);

    const bool isShownAgain = m_store.chatWith(id, oldId);
    if (isShownAgain)
        qCInfo(lcSessions) << "emit add sessions";
    announceOpened(id, isShownAgain);
}

void ChatOpener::floatChatWith(const ClusterID &id)
{
    announceOpened(id, m_store.floatChatWith(id));
}

void ChatOpener::announceOpened(const ClusterID &id, bool isShownAgain)
{
    const SessionPtr session = m_store.findSession(id);
    if (session && isShownAgain)
        Q_EMIT m_engine.addSessions({session}, true);
    Q_EMIT m_engine.hideStickMessage(id);

    int infoType = 0;
    if (session && SensitiveChatManager::instance().hasSensitiveInfo(session->svrIndex(), id, infoType))
        Q_EMIT m_engine.capturedSensitiveInfo(id, infoType);
    if (isGroupOfUser(id))
        announcePinnedMessage(id);
}

void ChatOpener::announcePinnedMessage(const ClusterID &id)
{
    ContactsEngine &contacts = *ContactsEngine::instance();
    quint64 msgID = 0;
    quint64 operatorUid = 0;
    bool isShown = true;
    if (!contacts.getTopMessage(id, msgID, operatorUid, isShown)) {
        if (contacts.isTopMessageUnknown(id))
            contacts.requestTopMessage(id);
        return;
    }

    std::vector<ChatMsgPtr> pinned;
    m_engine.queryChatMsgs(id, pinned, msgID, msgID);
    if (isShown && !pinned.empty())
        Q_EMIT m_engine.stickMessage(pinned.front());
}

} // namespace IxoChatEngine
