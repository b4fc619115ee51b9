#pragma once

#include "inclass/InClassTypes.h"
#include "platform/base/Locked.h"
#include "support/ListBound.h"
#include "support/Logging.h"

#include <vector>

struct AckChatInClassResponse;

namespace IxoChatEngine {

class ChatInClassMessageStore;

/// The sends, recalls and hidings that await the server's acknowledgement.
///
/// An acknowledgement names its request only by the tag that the request carried. A send is tagged with its
/// local id; a recall or hiding takes a tag of its own, from a range that no local id reaches, so that an
/// answer ends only the request that it answers and a late one is known for what it is: it changes nothing.
class InClassAckTracker
{
public:
    enum class Operation {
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
    /// A recall, hiding or recovery of \a target, which has no time-out. Returns the tag for its request.
    quint64 addCommand(Operation operation, const ChatInClassMessagePtr &target);

    void onAckChatInClass(const AckChatInClassResponse &response);
    /// Fails the sends that have waited too long.
    void onWaitThreadWorker();

private:
    struct PendingSend
    {
        quint64 localId;
        ChatInClassMessagePtr msg;
        qint64 startMSecs = 0;
        /// Its end is being recorded: it still counts as waiting, so that no resend starts before then, but
        /// nothing takes it again.
        bool isEnding = false;
    };

    struct PendingCommand
    {
        quint64 tag;
        Operation operation;
        ChatInClassMessagePtr target;
    };

    void acknowledgeSend(quint64 localId, quint32 mainId);
    void answerCommand(quint64 tag, bool isCarriedOut);
    void endSend(quint64 localId);
    void completeSend(const ChatInClassMessagePtr &msg, quint32 mainId);
    void completeCommand(Operation operation, const ChatInClassMessagePtr &target);

    ChatInClassEngine &m_engine;
    ChatInClassMessageStore &m_store;
    IxoBase::Locked<std::vector<PendingSend>> m_sends;
    IxoBase::Locked<std::vector<PendingCommand>> m_commands;
    ListBound m_commandBound{commandBound, lcInClass, "in-class recalls and hidings that await their answer"};
};

} // namespace IxoChatEngine
