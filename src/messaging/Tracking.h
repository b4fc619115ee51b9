#pragma once

#include "platform/common/ChatMsg.h"
#include "support/Namespaces.h"

namespace IxoChatEngine {

class DataStore;

/// The result of a send that the server never answered; every other is a ResponseCode.
inline constexpr quint32 SendTimedOut = 1;

/// Reports a settled send as the usage event "SendMessage". \a batchId is empty unless it was forwarded.
void trackSendMessage(DataStore &store, const ChatMsgPtr &msg, quint32 result, const QString &batchId);

/// Reports what a multi-select did to \a msg as the usage event "MessageOperation".
void trackMessageOperation(const ChatMsgPtr &msg, const QString &operation, const QString &multiSelectId);

/// What the two events call the kind of \a msg.
QString sendMessageTypeLabel(const ChatMsg &msg);
QString operationTypeLabel(const ChatMsg &msg);

} // namespace IxoChatEngine
