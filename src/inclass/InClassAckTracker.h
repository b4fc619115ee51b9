#pragma once

#include "inclass/InClassTypes.h"
#include "platform/base/Locked.h"
#include "support/ListBound.h"
#include "support/Logging.h"

#include <optional>
#include <vector>

struct AckChatInClassResponse;

namespace IxoChatEngine {

class ChatInClassMessageStore;

/// The sends, recalls and hidings that await the server's acknowledgement.
///
/// A send is tagged with its local id and the others with their target's main id, so tags can clash. The
/// server answers in order: an acknowledgement belongs to the oldest request with its tag.
class InClassAckTracker
{
public:
    enum class Operation {
        Send,
        Recall,
        Hide,
        Recover
    };

    /// A late answer to a recall or hiding is still carried out, so they have no time limit; at most this
    /// many wait.
    static constexpr std::size_t commandBound = 1'000;

    InClassAckTracker(ChatInClassEngine &engine, ChatInClassMessageStore &store);

    /// The time-out counts from \a startMSecs. A message that is waiting already only gets the new start.
    void addToSendWaitList(const ChatInClassMessagePtr &msg, qint64 startMSecs);
    /// Whether a send of the message with this local id awaits its acknowledgement.
    bool isWaiting(quint64 localId) const;
    /// A recall, hiding or recovery of \a target; these have no time-out.
    void addCommand(Operation operation, const ChatInClassMessagePtr &target);

    void onAckChatInClass(const AckChatInClassResponse &response);
    /// Fails the sends that have waited too long.
    void onWaitThreadWorker();

private:
    struct Entry
    {
        Operation operation;
        quint64 tag;
        ChatInClassMessagePtr msg;
        qint64 startMSecs = 0;
        /// A send whose end is being recorded: it still counts as waiting, so that no resend starts before
        /// then, but nothing takes it again.
        bool isEnding = false;
    };

    /// Takes out the oldest request with \a tag; a send stays, as ending, until endSend().
    std::optional<Entry> takeOldest(quint64 tag, bool isRefusal);
    void endSend(quint64 localId);
    void applyAck(quint64 tag, quint32 mainId);
    void completeSend(const ChatInClassMessagePtr &msg, quint32 mainId);
    void completeCommand(Operation operation, const ChatInClassMessagePtr &target);

    ChatInClassEngine &m_engine;
    ChatInClassMessageStore &m_store;
    IxoBase::Locked<std::vector<Entry>> m_waitList;
    ListBound m_commandBound{commandBound, lcInClass, "in-class recalls and hidings that await their answer"};
};

} // namespace IxoChatEngine
