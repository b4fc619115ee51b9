#include "messaging/ServerMessages.h"

#include "support/Logging.h"

namespace IxoChatEngine {

ClusterID clusterOf(const ClusterMessage &message)
{
    return ClusterID(message.GetClusterID(), ClusterType(message.GetClusterType()));
}

bool isFault(const MessageProcessor &response)
{
    if (response.GetResponseCode() == ResponseCode::Success)
        return false;
    qCWarning(lcMessaging).nospace().noquote()
        << "response fault: " << responseCodeText(response.GetResponseCode());
    return true;
}

ChatMsgPtr makeTip(ChatMsgType type, const TimelineMessage &command, quint64 talkerUid)
{
    auto tip = std::make_shared<ChatMsg>();
    tip->setType(type);
    tip->setClusterID(clusterOf(command));
    tip->setMsgID(command.GetMsgID());
    tip->setTime(command.GetTimestamp());
    tip->setTalkerUID(talkerUid);
    tip->setSentStatus(SentStatus::Sent);
    return tip;
}

ChatMsgPtr makePinTip(const TimelineMessage &command, quint64 talkerUid, quint64 pinnedMsgId,
                      quint8 operation)
{
    ChatMsgPtr tip = makeTip(ChatMsgType::PinTip, command, talkerUid);
    tip->setMessageTop(operation == PinOperation::Pin);
    tip->messageToTop(pinnedMsgId, operation, QString());
    tip->setWeakUnread();
    return tip;
}

} // namespace IxoChatEngine
