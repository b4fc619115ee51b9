#pragma once

#include "platform/common/ChatMsg.h"
#include "platform/common/Session.h"
#include "sandbox/Sandbox.h"

namespace Testing {

/// A text that \a talker sent and the server knows as \a msgID. Its time rises with its id.
inline IxoEngine::ChatMsgPtr sampleMessage(const IxoEngine::ClusterID &id, quint64 msgID,
                                           quint64 talker = Sandbox::Sandbox::peerUid)
{
    auto msg = std::make_shared<IxoEngine::ChatMsg>();
    msg->setClusterID(id);
    msg->setType(IxoEngine::ChatMsgType::Text);
    msg->setMsgID(msgID);
    msg->setTalkerUID(talker);
    msg->setTime(1'700'000'000 + uint(msgID));
    msg->setSentStatus(IxoEngine::SentStatus::Sent);
    msg->setContent(QStringLiteral(R"({"content":"message %1"})").arg(msgID));
    return msg;
}

/// A session, as a snapshot brings it, whose preview is that message.
inline IxoEngine::SessionPtr sampleSession(const IxoEngine::ClusterID &id, quint64 msgID, uint unread = 0)
{
    auto session = IxoEngine::Session::fromChatMsg(sampleMessage(id, msgID));
    session->setUnreadCount(unread);
    return session;
}

} // namespace Testing
