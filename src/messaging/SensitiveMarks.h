#pragma once

#include "platform/common/ChatMsg.h"
#include "support/ListBound.h"
#include "support/Locked.h"
#include "support/Logging.h"
#include "support/Namespaces.h"

#include <deque>
#include <functional>

namespace IxoEngine {
class ChatEngine;
}

namespace IxoChatEngine {

class DataStore;
class MessagePublisher;

/// Marks other members' messages that the server warned of, and tells the user. A warned message that is not
/// stored yet is marked when it is, by whichever road brings it (the fetch that asked for it, however late,
/// a history page or its push), and the user is told of it once, as the chat is then: a closed chat keeps a
/// record only where it has a session by then. Any thread.
class SensitiveMarks
{
public:
    /// Warnings wait for their message without a time limit; at most this many.
    static constexpr std::size_t pendingBound = 1'000;

    /// How the user hears of a mark.
    struct Telling
    {
        /// A warning that the server pushed tells the open chat of the match, or leaves a record for the chat
        /// to raise once opened; one from a history page only has the view put the fraud warning beside it.
        bool isPushed = false;
        uint matchType = 0;
    };

    SensitiveMarks(ChatEngine &engine, DataStore &store, MessagePublisher &publisher);

    /// Marks \a target, which is stored, and tells.
    void mark(const ChatMsgPtr &target, const Telling &telling);
    /// Marks the message \a msgID of \a id once it is stored, unless \a ownUid sent it.
    void markWhenStored(const ClusterID &id, quint64 msgID, quint64 ownUid, const Telling &telling);
    /// Runs \a store, which stores \a msgs and shows them, with the marks that wait for them; then tells of
    /// those marks.
    void storeMarked(const std::vector<ChatMsgPtr> &msgs, const std::function<void()> &store);

private:
    struct Pending
    {
        ClusterID id;
        quint64 msgID = 0;
        quint64 ownUid = 0;
        Telling telling;
    };

    void tell(const ChatMsgPtr &target, const Telling &telling);

    ChatEngine &m_engine;
    DataStore &m_store;
    MessagePublisher &m_publisher;
    Locked<std::deque<Pending>> m_pending;
    ListBound m_bound{pendingBound, lcMessaging, "sensitive warnings that wait for their message"};
};

} // namespace IxoChatEngine
