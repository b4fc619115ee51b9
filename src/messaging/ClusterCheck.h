#pragma once

#include "platform/common/ChatMsg.h"
#include "support/Namespaces.h"

namespace IxoChatEngine {

/// Which way a message can take into a cluster.
struct ClusterCheck
{
    enum class Road {
        Unknown,     ///< The contacts engine doesn't know the cluster: nothing is stored or sent.
        Failed,      ///< The user can't write there: the message is stored as failed, and a tip says why.
        CreateFirst, ///< A single chat with an employee of the school, which has to be created first.
        Direct,
    };

    Road road = Road::Unknown;
    /// Whether the cluster itself still exists, for whomever.
    bool isClusterValid = false;
    /// The employee, on the create-first road.
    quint64 partnerUid = 0;

    bool isUnknown() const { return road == Road::Unknown; }
    bool isFailed() const { return road == Road::Failed; }

    /// The status with which a message starts on this road.
    SentStatus sentStatus() const { return isFailed() ? SentStatus::Failed : SentStatus::Sending; }
};

ClusterCheck checkCluster(const ClusterID &id);

/// A new message of the signed-in user, stamped now, with the display name as its talker text.
ChatMsgPtr makeOwnMessage(const ClusterID &id, ChatMsgType type, const ClusterCheck &check);

} // namespace IxoChatEngine
