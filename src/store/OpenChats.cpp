/*
 * Tracks open clusters as map keys with the blocking flag as value, so a missing key means closed,
 * and a closed cluster is neither blocking nor viewed.
 */
#include "store/OpenChats.h"

namespace IxoChatEngine {

void ChatWindows::open(const ClusterID &id, const ClusterID &oldId)
{
    m_blocking.with([&](auto &chats) {
        // Erased first, so that an id equal to oldId ends up open, with its flag reset.
        chats.erase(oldId);
        if (id.id() != 0)
            chats[id] = false;
    });
}

void ChatWindows::close(const ClusterID &id)
{
    m_blocking.with([&](auto &chats) { chats.erase(id); });
}

bool ChatWindows::isOpen(const ClusterID &id) const
{
    return m_blocking.with([&](const auto &chats) { return chats.contains(id); });
}

ClusterID ChatWindows::first() const
{
    return m_blocking.with(
        [](const auto &chats) { return chats.empty() ? ClusterID() : chats.begin()->first; });
}

void ChatWindows::setBlocking(const ClusterID &id, bool isBlocking)
{
    m_blocking.with([&](auto &chats) {
        // The check matters: operator[] alone would insert the cluster and so open it.
        if (chats.contains(id))
            chats[id] = isBlocking;
    });
}

bool ChatWindows::isBlocking(const ClusterID &id) const
{
    return m_blocking.with([&](const auto &chats) { return chats.contains(id) && chats.at(id); });
}

bool ChatWindows::isViewed(const ClusterID &id) const
{
    return m_blocking.with([&](const auto &chats) { return chats.contains(id) && !chats.at(id); });
}

} // namespace IxoChatEngine
