#include "messaging/SendWaitList.h"

namespace IxoChatEngine {

void SendWaitList::push(const ChatMsgPtr &msg, qint64 waitingSince)
{
    const quint64 localId = msg->localID();
    const std::lock_guard lock(m_mutex);
    m_byLocalId.emplace(localId, Entry{msg, waitingSince, m_nextPosition++});
}

bool SendWaitList::contains(quint64 localId) const
{
    const std::lock_guard lock(m_mutex);
    return m_byLocalId.contains(localId);
}

ChatMsgPtr SendWaitList::take(quint64 localId)
{
    const std::lock_guard lock(m_mutex);
    const auto earliest = m_byLocalId.lower_bound(localId);
    if (earliest == m_byLocalId.end() || earliest->first != localId)
        return nullptr;
    return m_byLocalId.extract(earliest).mapped().msg;
}

std::vector<ChatMsgPtr> SendWaitList::takeWaitingSince(qint64 limit)
{
    std::map<quint64, ChatMsgPtr> byPosition;
    {
        const std::lock_guard lock(m_mutex);
        for (auto it = m_byLocalId.begin(); it != m_byLocalId.end();) {
            if (const Entry &entry = it->second; entry.waitingSince <= limit) {
                byPosition.emplace(entry.position, entry.msg);
                it = m_byLocalId.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::vector<ChatMsgPtr> taken;
    for (auto &[position, msg] : byPosition)
        taken.push_back(std::move(msg));
    return taken;
}

} // namespace IxoChatEngine
