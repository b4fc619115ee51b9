#pragma once

#include <QObject>
#include <QString>

namespace IxoChatEngine {

/// Hands a delivered question to the robot service, whose answer comes as a chat message. The replies are
/// handled on the thread of \a context, from which the second request leaves, and not at all once that is
/// gone.
void processRebotMessage(QObject *context, quint64 messageId, const QString &question,
                         const QString &questionId);

} // namespace IxoChatEngine
