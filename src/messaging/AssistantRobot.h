#pragma once

#include <QString>

class QObject;

namespace IxoChatEngine {

/// Hands a delivered question to the robot service, whose answer comes as a chat message. Call it on the
/// thread of \a context; the requests stop when that is gone.
void processRebotMessage(QObject *context, quint64 messageId, const QString &question,
                         const QString &questionId);

} // namespace IxoChatEngine
