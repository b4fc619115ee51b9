/*
 * Puts the sensitive mark on messages and passes the news to the user. A message already stored
 * goes through mark() at once; a warning that precedes its message waits in m_pending, where
 * storeMarked() matches it when the message is about to be stored. Both ways end in tell(), which
 * picks the signals or the record by the telling and by whether the chat is open.
 */
#include "messaging/SensitiveMarks.h"

#include "IxoChatEngine/ChatEngine.h"
#include "IxoChatEngine/SensitiveChatManager.h"
#include "messaging/MessagePublisher.h"
#include "store/DataStore.h"

#include <algorithm>

namespace IxoChatEngine {

SensitiveMarks::SensitiveMarks(ChatEngine &engine, DataStore &store, MessagePublisher &publisher)
    : m_engine(engine),
      m_store(store),
      m_publisher(publisher)
{
}

void SensitiveMarks::mark(const ChatMsgPtr &target, const Telling &telling)
{
    target->encodeToExtra(ExtraKey::IsSensitiveMsg, true);
    m_store.updateChatMsgExtra(target->clusterID(), target->localID(), ExtraKey::IsSensitiveMsg, true);
    tell(target, telling);
}

void SensitiveMarks::markWhenStored(const ClusterID &id, quint64 msgID, quint64 ownUid,
                                    const Telling &telling)
{
    m_pending.with([&](std::deque<Pending> &pending) {
        const auto waiting = std::ranges::find_if(
            pending, [&](const Pending &entry) { return entry.id == id && entry.msgID == msgID; });
        // A repeated warning adds no second entry, so that the message is told of once. If a
        // page's warning follows a push, the push's telling stays.
        if (waiting == pending.end()) {
            pending.push_back({id, msgID, ownUid, telling});
            m_bound.trim(pending);
        } else if (telling.isPushed) {
            // The push tells more than a page would: the chat hears of the match.
            waiting->telling = telling;
        }
    });
}

void SensitiveMarks::storeMarked(const std::vector<ChatMsgPtr> &msgs, const std::function<void()> &store)
{
    std::vector<std::pair<ChatMsgPtr, Telling>> due;
    m_pending.with([&](std::deque<Pending> &pending) {
        if (pending.empty())
            return;
        for (const ChatMsgPtr &msg : msgs) {
            const auto waiting = std::ranges::find_if(pending, [&](const Pending &entry) {
                return entry.id == msg->clusterID() && entry.msgID == msg->msgID();
            });
            if (waiting == pending.end())
                continue;
            // A user's own message is not marked, but its waiting entry goes all the same.
            if (msg->talkerUID() != waiting->ownUid)
                due.emplace_back(msg, waiting->telling);
            // Erased under the lock, so that a second copy of the message, in this list or in
            // another call, finds nothing left to tell.
            pending.erase(waiting);
        }
    });
    // Marked before it is stored, so that the row and whoever is shown the message have the mark.
    for (const auto &[msg, telling] : due)
        msg->encodeToExtra(ExtraKey::IsSensitiveMsg, true);
    // Runs also when no mark is due, and with the lock on m_pending released.
    store();
    for (const auto &[msg, telling] : due)
        tell(msg, telling);
}

void SensitiveMarks::tell(const ChatMsgPtr &target, const Telling &telling)
{
    if (!telling.isPushed) {
        Q_EMIT m_engine.updateFraudComplaintsTip(target);
    } else if (m_publisher.isOpen(target->clusterID())) {
        Q_EMIT m_engine.capturedSensitiveInfo(target->clusterID(), int(telling.matchType));
        Q_EMIT m_engine.updateFraudComplaintsTip(target);
    } else if (const SessionPtr session = m_store.findSession(target->clusterID())) {
        SensitiveChatManager::instance().saveSensitiveInfo(session->svrIndex(), target, telling.matchType);
    }
}

} // namespace IxoChatEngine
