#pragma once

#include "platform/common/ClusterID.h"
#include "support/Locked.h"
#include "support/Namespaces.h"

#include <atomic>
#include <map>

namespace IxoChatEngine {

/// The clusters that are open in one kind of window, each with its blocking flag. Any thread.
class ChatWindows
{
public:
    /// Opens \a id unblocked, in place of \a oldId. An empty \a id opens nothing.
    void open(const ClusterID &id, const ClusterID &oldId = {});
    void close(const ClusterID &id);
    bool isOpen(const ClusterID &id) const;
    /// The smallest open cluster, or an empty one.
    ClusterID first() const;

    /// Does nothing for a cluster that is not open.
    void setBlocking(const ClusterID &id, bool isBlocking);
    bool isBlocking(const ClusterID &id) const;
    /// Open and not blocked.
    bool isViewed(const ClusterID &id) const;

private:
    Locked<std::map<ClusterID, bool>> m_blocking;
};

/// What the user has before their eyes.
struct OpenChats
{
    static constexpr int NoTab = -1;
    static constexpr int ChatTab = 0;

    bool isOpen(const ClusterID &id) const { return main.isOpen(id) || floating.isOpen(id); }
    bool isViewed(const ClusterID &id) const { return main.isViewed(id) || floating.isViewed(id); }

    ChatWindows main;
    ChatWindows floating;
    std::atomic_int selectedTab = NoTab;
};

} // namespace IxoChatEngine
