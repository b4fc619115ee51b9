#pragma once

#include "platform/common/ChatMsg.h"
#include "platform/common/Session.h"
#include "support/Namespaces.h"

namespace IxoChatEngine {

/// A message that was recalled before its content was known gets a type that says so.
inline void markRecalled(ChatMsg &msg)
{
    if (msg.type() == ChatMsgType::Unknown)
        msg.setType(ChatMsgType::Recalled);
    msg.setIsUndone(true);
}

inline void markRecalled(Session &session)
{
    if (session.msgType() == ChatMsgType::Unknown)
        session.setMsgType(ChatMsgType::Recalled);
    session.setMsgIsUndone(true);
}

} // namespace IxoChatEngine
