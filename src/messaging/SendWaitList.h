#pragma once

#include "messaging/EndedRequests.h"
#include "platform/common/ChatMsg.h"
#include "support/Namespaces.h"

#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace IxoChatEngine {

/// Sent messages that await their acknowledgement, and the latest whose wait has ended. Times are the
/// server's, in milliseconds. Any thread.
class SendWaitList
{
public:
    /// A send whose wait has ended.
    struct Ended
    {
        quint64 localId = 0;
        ClusterID cluster;
        /// It ended without an answer, so that one may still come.
        bool isTimedOut = false;
    };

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

    SendWaitList() = default;
    /// Hands the requests on to earlierRequests().
    ~SendWaitList();
    Q_DISABLE_COPY_MOVE(SendWaitList)

    /// \a requestSequence is that of the request that carries the message.
    void push(const ChatMsgPtr &msg, qint64 waitingSince, quint32 requestSequence);

    bool contains(quint64 localId) const;
    /// Whether a send of the message with \a localId in \a cluster that waits, or one of the latest that
    /// ended, also of an earlier engine, went with \a requestSequence.
    bool names(quint32 requestSequence, quint64 localId, const ClusterID &cluster) const;
    /// Whether a send of the message with \a localId in \a cluster that waits went with \a requestSequence.
    bool awaits(quint32 requestSequence, quint64 localId, const ClusterID &cluster) const;
    /// Takes out the earliest send with this local id; empty when there is none.
    Taken take(quint64 localId);
    /// Takes out the send that went with \a requestSequence; empty when none waits.
    Taken takeRequest(quint32 requestSequence);
    /// Takes out, in send order, those that have been waiting since \a limit or longer: they time out.
    std::vector<Taken> takeWaitingSince(qint64 limit);
    /// The send that went with \a requestSequence, if it is one of the latest that ended. One of an earlier
    /// engine counts as timed out.
    std::optional<Ended> ended(quint32 requestSequence) const;

private:
    struct Entry
    {
        ChatMsgPtr msg;
        ClusterID cluster;
        qint64 waitingSince;
        quint64 position;
        quint32 requestSequence;
        bool isEnding = false;
        bool isTimedOut = false;
    };

    Taken takeEntry(quint64 localId, Entry &entry);
    /// Under the lock.
    bool findWaiting(quint32 requestSequence, quint64 localId, const ClusterID &cluster) const;
    /// Under the lock.
    std::optional<Ended> findEnded(quint32 requestSequence) const;
    static std::optional<Ended> earlierSend(quint32 requestSequence);
    void remove(quint64 localId, quint64 position);

    mutable std::mutex m_mutex;
    std::multimap<quint64, Entry> m_byLocalId;
    /// The local id of each entry whose request has a sequence.
    std::map<quint32, quint64> m_localIdBySequence;
    EndedRequests<Ended> m_ended;
    quint64 m_nextPosition = 0;
};

} // namespace IxoChatEngine
