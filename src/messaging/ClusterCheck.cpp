/*
 * Decides how a message may enter a cluster and builds the user's own messages with a status to
 * match.
 */
#include "messaging/ClusterCheck.h"

#include "platform/base/IxoTime.h"
#include "platform/contacts/ContactsEngine.h"
#include "platform/contacts/SchoolChartManager.h"
#include "platform/core/CoreEngine.h"
#include "support/Logging.h"

namespace IxoChatEngine {

ClusterCheck checkCluster(const ClusterID &id)
{
    using Road = ClusterCheck::Road;

    const auto cluster = ContactsEngine::instance()->getClusterInfo(id, false);
    if (!cluster) {
        qCWarning(lcMessaging).noquote()
            << "the contacts engine knows no cluster" << id.toString() << "- nothing is stored or sent";
        return {};
    }

    const quint64 ownUid = CoreEngine::instance()->getCurrentUid();
    // Tested before the partner, so a single chat that the user can already write in does not take
    // the create-first road.
    if (cluster->isValid(ownUid))
        return {Road::Direct, cluster->isValid()};

    // Only a single chat has its partner looked up; in any other cluster that refuses the user
    // this stays null and the road is Failed.
    const auto partner = id.type() == ClusterType::Single ? cluster->targetMember(ownUid) : nullptr;
    if (partner && SchoolChartManager::instance()->isEmployee(partner->id(), 0))
        return {Road::CreateFirst, cluster->isValid(), partner->id()};
    return {Road::Failed, cluster->isValid()};
}

// Unknown is not Failed, so it would give the status Sending: callers have to stop on isUnknown
// before they come here.
ChatMsgPtr makeOwnMessage(const ClusterID &id, ChatMsgType type, const ClusterCheck &check)
{
    auto msg = std::make_shared<ChatMsg>();
    msg->setClusterID(id);
    msg->setType(type);
    msg->setTalkerUID(CoreEngine::instance()->getCurrentUid());
    msg->setStrTalker(CoreEngine::instance()->getDisplayName());
    msg->setSentStatus(check.sentStatus());
    msg->setTime(quint32(IxoTime::getSecsSinceEpoch()));
    return msg;
}

} // namespace IxoChatEngine
