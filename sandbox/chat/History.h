#pragma once

#include "platform/common/ClusterID.h"
#include "platform/serverproxy/GroupChatMessages.h"

#include <optional>

namespace Sandbox {

/// What the server remembers of every cluster. Each cluster's ids count from 1. Any thread.
class History
{
public:
    using ClusterID = IxoEngine::ClusterID;

    /// Off, it only gives ids.
    void setKeeping(bool keeping);

    /// Gives \a record the next id and, unless it has one, the current time.
    MessageRecord append(const ClusterID &cluster, MessageRecord record, std::vector<quint64> mentions = {});
    MessageRecord recall(const ClusterID &cluster, quint64 operatorUid, quint64 target);
    MessageRecord hideOrShow(const ClusterID &cluster, quint64 operatorUid, quint64 target, quint8 operation);

    /// Oldest first. Before id 0 means the newest.
    std::vector<MessageRecord> page(const ClusterID &cluster, const PageRequest &request, bool before) const;
    std::vector<MessageRecord> find(const ClusterID &cluster, const std::vector<quint64> &ids) const;
    std::vector<quint64> mentionsOf(const ClusterID &cluster, quint64 uid) const;

private:
    struct Entry
    {
        MessageRecord served() const;

        MessageRecord record;
        std::vector<quint64> mentions;
        bool recalled = false;
        std::optional<MessageRecord> hiddenBy{};
    };

    struct Timeline
    {
        quint64 lastId = 0;
        std::map<quint64, Entry> entries;
    };

    void change(const ClusterID &cluster, quint64 id, const std::function<void(Entry &)> &edit);

    mutable std::mutex m_mutex;
    mutable std::map<ClusterID, Timeline> m_timelines;
    bool m_keeping = true;
};

} // namespace Sandbox
