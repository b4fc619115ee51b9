#pragma once

#include "platform/common/ChatMsg.h"
#include "platform/contacts/ClusterMemberInfo.h"
#include "support/Namespaces.h"

#include <chrono>
#include <map>
#include <mutex>

namespace IxoEngine {
class ChatEngine;
}

namespace IxoChatEngine {

class LifetimeGuard;

/// Asks the contacts engine for members. The lookups block the calling thread until it answers, for at most
/// intervals().memberLookup; their callbacks touch only what they share with the waiter. Any thread.
class MemberLookup
{
public:
    MemberLookup(ChatEngine &engine, const LifetimeGuard &guard);

    /// The member, or null, or one that has left. Asks the contacts engine at most once in
    /// intervals().memberRequestPause for each cluster, whatever member; in between a member that it does not
    /// hold is null at once.
    std::shared_ptr<ClusterMemberInfo> findClusterMemberInfo(const ClusterID &id, quint64 uid);
    /// The same, asking every time.
    std::shared_ptr<ClusterMemberInfo> findForEvent(const ClusterID &id, quint64 uid);

    /// Has the contacts engine fetch the names of \a msg's people, and updateChatMsgs() redraw it then.
    void refreshNames(const ChatMsgPtr &msg, const std::vector<quint64> &uids, bool fromServer);

private:
    struct MemberInfoWait;

    /// Asks, and waits for any answer.
    void waitForAnswer(const ClusterID &id, quint64 uid, bool isThrottled);

    ChatEngine &m_engine;
    const LifetimeGuard &m_guard;
    std::mutex m_memberRequestMutex;
    std::map<ClusterID, std::chrono::steady_clock::time_point> m_lastMemberRequest;
};

/// The member that the contacts engine holds now, possibly one that has left; null for none.
std::shared_ptr<ClusterMemberInfo> memberOf(const ClusterID &id, quint64 uid);

} // namespace IxoChatEngine
