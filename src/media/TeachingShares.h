#pragma once

#include "platform/common/ChatMsg.h"
#include "support/Namespaces.h"

namespace IxoChatEngine {

class MessagePublisher;
class SendRoad;
class Transfers;

/// Shares homework, exams and test papers of the cloud disk into a chat; the end of the share sends the
/// message. Any thread.
class TeachingShares
{
public:
    TeachingShares(MessagePublisher &publisher, SendRoad &road, Transfers &transfers);

    /// \a type is Homework, Exam or TestPaper.
    int share(ChatMsgType type, const ClusterID &id, quint64 fileId, const QString &fileName);
    /// Shares the message's file again, by the service of \a type whatever the message's own type.
    int resend(ChatMsgType type, const ChatMsgPtr &msg);

private:
    MessagePublisher &m_publisher;
    SendRoad &m_road;
    Transfers &m_transfers;
};

} // namespace IxoChatEngine
