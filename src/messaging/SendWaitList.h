#pragma once

#include "platform/common/ChatMsg.h"
#include "support/Namespaces.h"

#include <map>
#include <mutex>
#include <vector>

namespace IxoChatEngine {

/// Sent messages that await their acknowledgement. Times are the server's, in milliseconds. Any thread.
class SendWaitList
{
public:
    void push(const ChatMsgPtr &msg, qint64 waitingSince);

    bool contains(quint64 localId) const;
    /// Takes out the earliest send with this local id; null when there is none.
    ChatMsgPtr take(quint64 localId);
    /// Takes out, in send order, those that have been waiting since \a limit or longer.
    std::vector<ChatMsgPtr> takeWaitingSince(qint64 limit);

private:
    struct Entry
    {
        ChatMsgPtr msg;
        qint64 waitingSince;
        quint64 position;
    };

    mutable std::mutex m_mutex;
    std::multimap<quint64, Entry> m_byLocalId;
    quint64 m_nextPosition = 0;
};

} // namespace IxoChatEngine
