#pragma once

#include <QString>

namespace IxoChatEngine {

/// Hands a delivered question to the robot service, whose answer comes as a chat message. Call it on a
/// thread with an event loop: the second request leaves from there, and not once that loop has ended.
void processRebotMessage(quint64 messageId, const QString &question, const QString &questionId);

} // namespace IxoChatEngine
