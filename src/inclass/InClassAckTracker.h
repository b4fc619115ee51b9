#pragma once

#include "inclass/InClassTypes.h"
#include "support/ListBound.h"
#include "support/Locked.h"
#include "support/Logging.h"

#include <deque>
#include <variant>
#include <vector>

struct AckChatInClassResponse;

namespace IxoChatEngine {

class ChatInClassMessageStore;

/// The sends, recalls and hidings that await the server's acknowledgement.
///
/// The tags of the requests can clash: a send carries its local id, the others their target's main id. So an
/// acknowledgement is matched by the sequence of the request that it answers, which is unique in the
/// process: it ends only that request, and a late one, whose request has ended, changes nothing.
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
    /// How many of the requests that ended unanswered are remembered, so that their late answers are logged
    /// for what they are.
    static constexpr std::size_t endedBound = 1'000;

    InClassAckTracker(ChatInClassEngine &engine, ChatInClassMessageStore &store);

    /// Enters a send whose request has \a sequence; the time-out counts from \a startMSecs. A send of the
    /// message that is waiting already gives way to this one.
    void addToSendWaitList(const ChatInClassMessagePtr &msg, qint64 startMSecs, quint32 sequence);
    /// Whether a send of the message with this local id awaits its acknowledgement.
    bool isWaiting(quint64 localId) const;
    /// Enters a recall, hiding or recovery of \a target whose request has \a sequence. It has no time-out.
    void addCommand(Operation operation, const ChatInClassMessagePtr &target, quint32 sequence);

    void onAckChatInClass(const AckChatInClassResponse &response);
    /// Fails the sends that have waited too long.
    void onWaitThreadWorker();

private:
    struct PendingSend
    {
        quint32 sequence;
        quint64 localId;
        ChatInClassMessagePtr msg;
        qint64 startMSecs = 0;
        /// Its end is being recorded: it still counts as waiting, so that no resend starts before then, but
        /// nothing takes it again.
        bool isEnding = false;
    };

    struct PendingCommand
    {
        quint32 sequence;
        Operation operation;
        ChatInClassMessagePtr target;
    };

    /// A request that ended before its answer came: a send by its local id, a command by its target's
    /// main id.
    struct EndedRequest
    {
        enum class Kind {
            Send,
            Command
        };

        quint32 sequence;
        Kind kind;
        quint64 id;
    };

    /// An answer whose sequence was never entered here: a released engine's request.
    struct UnknownRequest
    {
    };

    /// What an answer settles: nothing more (a refused send, which waits for its time-out; a refused
    /// command), an acknowledged send, a carried-out command, or a request that had ended.
    using Answered = std::variant<std::monostate, PendingSend, PendingCommand, EndedRequest, UnknownRequest>;

    struct Waits
    {
        std::vector<PendingSend> sends;
        std::vector<PendingCommand> commands;
        std::deque<EndedRequest> ended;

        void remember(const EndedRequest &request);
    };

    Answered takeAnswered(quint32 sequence, bool isSuccess);
    static void logLate(const EndedRequest &ended);
    void completeSend(const PendingSend &send, quint32 mainId);
    void completeCommand(Operation operation, const ChatInClassMessagePtr &target);
    void endSend(quint32 sequence);

    ChatInClassEngine &m_engine;
    ChatInClassMessageStore &m_store;
    Locked<Waits> m_waits;
    ListBound m_commandBound{commandBound, lcInClass, "in-class recalls and hidings that await their answer"};
};

} // namespace IxoChatEngine
