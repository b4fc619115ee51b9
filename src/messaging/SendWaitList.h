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
    /// A send taken out for its end. Until release(), or until it goes, it still counts as waiting, so that
    /// no resend starts before its end is stored; nothing takes it again.
    class Taken
    {
    public:
        Taken() = default;
        /// A message that waits no more, found elsewhere; null when there is none.
        static Taken late(ChatMsgPtr msg) { return {nullptr, std::move(msg), 0, 0}; }
        Taken(Taken &&other) noexcept;
        Taken &operator=(Taken &&other) noexcept;
        ~Taken() { release(); }
        Q_DISABLE_COPY(Taken)

        const ChatMsgPtr &msg() const { return m_msg; }
        void release();

    private:
        friend class SendWaitList;
        Taken(SendWaitList *list, ChatMsgPtr msg, quint64 localId, quint64 position);

        SendWaitList *m_list = nullptr;
        ChatMsgPtr m_msg;
        quint64 m_localId = 0;
        quint64 m_position = 0;
    };

    void push(const ChatMsgPtr &msg, qint64 waitingSince);

    bool contains(quint64 localId) const;
    /// Takes out the earliest send with this local id; empty when there is none.
    Taken take(quint64 localId);
    /// Takes out, in send order, those that have been waiting since \a limit or longer.
    std::vector<Taken> takeWaitingSince(qint64 limit);

private:
    struct Entry
    {
        ChatMsgPtr msg;
        qint64 waitingSince;
        quint64 position;
        bool isEnding = false;
    };

    void remove(quint64 localId, quint64 position);

    mutable std::mutex m_mutex;
    std::multimap<quint64, Entry> m_byLocalId;
    quint64 m_nextPosition = 0;
};

} // namespace IxoChatEngine
