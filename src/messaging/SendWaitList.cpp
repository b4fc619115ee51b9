/*
 * Keeps sends from push() until their end, found by local id, request sequence or waiting time.
 * Taking one out only flags its entry and hands back a Taken; the entry leaves the maps once that
 * Taken is released or destroyed, and its request is then remembered as ended, so that a late
 * answer can still be matched. When the list goes, its requests pass to earlierRequests(), where
 * findEnded() looks after its own m_ended. One mutex guards the maps and m_ended.
 */
#include "messaging/SendWaitList.h"

#include <algorithm>
#include <utility>

namespace IxoChatEngine {

SendWaitList::Taken::Taken(SendWaitList *list, ChatMsgPtr msg, quint64 localId, quint64 position)
    : m_list(list),
      m_msg(std::move(msg)),
      m_localId(localId),
      m_position(position)
{
}

// Leaves the other with a null list, so that its destructor removes nothing and the entry is
// released once.
SendWaitList::Taken::Taken(Taken &&other) noexcept
    : m_list(std::exchange(other.m_list, nullptr)),
      m_msg(std::move(other.m_msg)),
      m_localId(other.m_localId),
      m_position(other.m_position)
{
}

SendWaitList::Taken &SendWaitList::Taken::operator=(Taken &&other) noexcept
{
    // The entry held here before goes to the other object, and is released when that one is
    // released or destroyed.
    std::swap(m_list, other.m_list);
    std::swap(m_msg, other.m_msg);
    std::swap(m_localId, other.m_localId);
    std::swap(m_position, other.m_position);
    return *this;
}

void SendWaitList::Taken::release()
{
    // The list is cleared before the call, so that a second release() does nothing. A Taken made
    // by late() has no list from the start.
    if (const auto list = std::exchange(m_list, nullptr))
        list->remove(m_localId, m_position);
}

SendWaitList::~SendWaitList()
{
    const std::lock_guard lock(m_mutex);
    earlierRequests().with([&](EndedRequests<EarlierRequest> &earlier) {
        m_ended.forEach([&](quint32 sequence, const Ended &ended) {
            earlier.remember(sequence, {{ended.cluster, ended.localId}, true});
        });
        for (const auto &[localId, entry] : m_byLocalId)
            earlier.remember(entry.requestSequence, {{entry.cluster, localId}, true});
    });
}

void SendWaitList::push(const ChatMsgPtr &msg, qint64 waitingSince, quint32 requestSequence)
{
    const quint64 localId = msg->localID();
    const std::lock_guard lock(m_mutex);
    // The cluster is copied, and later lookups compare this copy, whatever the message says by
    // then. The position is unique in this list and tells apart several sends with one local id.
    m_byLocalId.emplace(localId,
                        Entry{msg, msg->clusterID(), waitingSince, m_nextPosition++, requestSequence});
    // A send with sequence 0 gets no index entry: it can be taken by local id or by time, but not
    // by request.
    if (requestSequence != 0)
        m_localIdBySequence.emplace(requestSequence, localId);
}

bool SendWaitList::contains(quint64 localId) const
{
    const std::lock_guard lock(m_mutex);
    return m_byLocalId.contains(localId);
}

bool SendWaitList::names(quint32 requestSequence, quint64 localId, const ClusterID &cluster) const
{
    if (requestSequence == 0)
        return false;
    const std::lock_guard lock(m_mutex);
    // A send that was taken but not yet released is still found here, as isEnding isn't looked at.
    if (findWaiting(requestSequence, localId, cluster))
        return true;
    const std::optional<Ended> ended = findEnded(requestSequence);
    return ended && ended->localId == localId && ended->cluster == cluster;
}

bool SendWaitList::awaits(quint32 requestSequence, quint64 localId, const ClusterID &cluster) const
{
    if (requestSequence == 0)
        return false;
    const std::lock_guard lock(m_mutex);
    return findWaiting(requestSequence, localId, cluster);
}

bool SendWaitList::findWaiting(quint32 requestSequence, quint64 localId, const ClusterID &cluster) const
{
    const auto sent = m_localIdBySequence.find(requestSequence);
    if (sent == m_localIdBySequence.end() || sent->second != localId)
        return false;
    const auto [first, last] = m_byLocalId.equal_range(localId);
    return std::any_of(first, last, [&](const auto &waiting) {
        return waiting.second.requestSequence == requestSequence && waiting.second.cluster == cluster;
    });
}

SendWaitList::Taken SendWaitList::take(quint64 localId)
{
    const std::lock_guard lock(m_mutex);
    // Entries of one local id keep their send order.
    const auto [first, last] = m_byLocalId.equal_range(localId);
    for (auto it = first; it != last; ++it) {
        if (!it->second.isEnding)
            return takeEntry(localId, it->second);
    }
    return {};
}

SendWaitList::Taken SendWaitList::takeRequest(quint32 requestSequence)
{
    const std::lock_guard lock(m_mutex);
    const auto sent = m_localIdBySequence.find(requestSequence);
    if (sent == m_localIdBySequence.end())
        return {};
    const auto [first, last] = m_byLocalId.equal_range(sent->second);
    for (auto it = first; it != last; ++it) {
        if (it->second.requestSequence == requestSequence && !it->second.isEnding)
            return takeEntry(it->first, it->second);
    }
    return {};
}

SendWaitList::Taken SendWaitList::takeEntry(quint64 localId, Entry &entry)
{
    // Needs the lock. The Taken is built directly in the caller's result, so no temporary's
    // destructor calls remove() while the mutex is held.
    entry.isEnding = true;
    return {this, entry.msg, localId, entry.position};
}

std::vector<SendWaitList::Taken> SendWaitList::takeWaitingSince(qint64 limit)
{
    // Plain entries under the lock: a Taken that went there would take the lock again.
    std::map<quint64, std::pair<quint64, ChatMsgPtr>> byPosition;
    {
        const std::lock_guard lock(m_mutex);
        for (auto &[localId, entry] : m_byLocalId) {
            // The limit is inclusive: with a limit of 1000, a send waiting since 1000 is taken and
            // one since 1001 stays.
            if (!entry.isEnding && entry.waitingSince <= limit) {
                entry.isEnding = entry.isTimedOut = true;
                byPosition.emplace(entry.position, std::pair(localId, entry.msg));
            }
        }
    }

    std::vector<Taken> taken;
    // The positions restore the send order: local id 9 pushed at position 0 and local id 4 at
    // position 1 are visited as 4, 9 above, but come out as 9, 4.
    for (auto &[position, send] : byPosition)
        taken.push_back(Taken(this, std::move(send.second), send.first, position));
    return taken;
}

std::optional<SendWaitList::Ended> SendWaitList::ended(quint32 requestSequence) const
{
    const std::lock_guard lock(m_mutex);
    return findEnded(requestSequence);
}

std::optional<SendWaitList::Ended> SendWaitList::findEnded(quint32 requestSequence) const
{
    if (const Ended *const ended = m_ended.find(requestSequence))
        return *ended;
    return earlierSend(requestSequence);
}

std::optional<SendWaitList::Ended> SendWaitList::earlierSend(quint32 requestSequence)
{
    return earlierRequests().with([&](const EndedRequests<EarlierRequest> &earlier) -> std::optional<Ended> {
        const EarlierRequest *const request = earlier.find(requestSequence);
        if (!request || !request->isSend)
            return std::nullopt;
        return Ended{request->message.localId, request->message.cluster, true};
    });
}

void SendWaitList::remove(quint64 localId, quint64 position)
{
    const std::lock_guard lock(m_mutex);
    const auto [first, last] = m_byLocalId.equal_range(localId);
    for (auto it = first; it != last; ++it) {
        if (const Entry &entry = it->second; entry.position == position) {
            m_localIdBySequence.erase(entry.requestSequence);
            // Remembered before the erase, since entry refers into the map. Both happen under one
            // lock, so that no lookup falls between waiting and ended.
            m_ended.remember(entry.requestSequence, {localId, entry.cluster, entry.isTimedOut});
            m_byLocalId.erase(it);
            return;
        }
    }
}

} // namespace IxoChatEngine
