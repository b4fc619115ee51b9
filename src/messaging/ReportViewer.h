#pragma once

#include "platform/common/ChatMsg.h"
#include "platform/common/Session.h"
#include "platform/contacts/ClusterMemberInfo.h"
#include "support/Namespaces.h"

#include <functional>

namespace IxoChatEngine {

/// Gives reports the type under which the signed-in user sees them: an evaluation is for the cluster's
/// students, a personal report for its sender, and both are hidden from everyone else. Any thread.
class ReportViewer
{
public:
    /// Null for a stranger. It may block for a while.
    using FindMember = std::function<std::shared_ptr<ClusterMemberInfo>(const ClusterID &, quint64 uid)>;

    explicit ReportViewer(FindMember findMember);

    /// Both leave null and other types alone. Not for a session that the store holds.
    void adjustMsgTypeForViewer(const ChatMsgPtr &msg) const;
    void adjustSessionTypeForViewer(const SessionPtr &session) const;

private:
    ChatMsgType typeForViewer(ChatMsgType type, const ClusterID &id, quint64 talkerUid) const;
    bool isStudent(const ClusterID &id, quint64 uid) const;

    const FindMember m_findMember;
};

} // namespace IxoChatEngine
