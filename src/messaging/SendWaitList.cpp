#include "messaging/SendWaitList.h"

#include <utility>

namespace IxoChatEngine {

SendWaitList::Taken::Taken(SendWaitList *list, ChatMsgPtr msg, quint64 localId, quint64 position)
    : m_list(list),
      m_msg(std::move(msg)),
      m_localId(localId),
      m_position(position)
{
}

SendWaitList::Taken::Taken(Taken &&other) noexcept
    : m_list(std::exchange(other.m_list, nullptr)),
      m_msg(std::move(other.m_msg)),
      m_localId(other.m_localId),
      m_position(other.m_position)
{
}

SendWaitList::Taken &SendWaitList::Taken::operator=(Taken &&other) noexcept
{
    std::swap(m_list, other.m_list);
    std::swap(m_msg, other.m_msg);
    std::swap(m_localId, other.m_localId);
    std::swap(m_position, other.m_position);
    return *this;
}

void SendWaitList::Taken::release()
{
    if (const auto list = std::exchange(m_list, nullptr))
        list->remove(m_localId, m_position);
}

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

SendWaitList::Taken SendWaitList::take(quint64 localId)
{
    const std::lock_guard lock(m_mutex);
    // Entries of one local id keep their send order.
    const auto [first, last] = m_byLocalId.equal_range(localId);
    for (auto it = first; it != last; ++it) {
        if (Entry &entry = it->second; !entry.isEnding) {
            entry.isEnding = true;
            return {this, entry.msg, localId, entry.position};
        }
    }
    return {};
}

std::vector<SendWaitList::Taken> SendWaitList::takeWaitingSince(qint64 limit)
{
    // Plain entries under the lock: a Taken that went there would take the lock again.
    std::map<quint64, std::pair<quint64, ChatMsgPtr>> byPosition;
    {
        const std::lock_guard lock(m_mutex);
        for (auto &[localId, entry] : m_byLocalId) {
            if (!entry.isEnding && entry.waitingSince <= limit) {
                entry.isEnding = true;
                byPosition.emplace(entry.position, std::pair(localId, entry.msg));
            }
        }
    }

    std::vector<Taken> taken;
    for (auto &[position, send] : byPosition)
        taken.push_back(Taken(this, std::move(send.second), send.first, position));
    return taken;
}

void SendWaitList::remove(quint64 localId, quint64 position)
{
    const std::lock_guard lock(m_mutex);
    const auto [first, last] = m_byLocalId.equal_range(localId);
    for (auto it = first; it != last; ++it) {
        if (it->second.position == position) {
            m_byLocalId.erase(it);
            return;
        }
    }
}

} // namespace IxoChatEngine
