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
/// An acknowledgement names its request by the tag that the request carried: a send's local id, a recall's
/// or hiding's target main id. Tags clash, since local ids and main ids are counted apart, so where the
/// answer's sequence is that of one of the process's requests with the same tag, that request decides. A
/// server may leave the sequence 0 or number its answers its own way; then the tag decides, and the answer
/// is taken for the oldest request under that tag that still awaits its answer, a resend before an earlier
/// try of its message, whose answer may have been lost. Either way an answer ends one request at most, and
/// one that comes after its request has ended changes nothing, also when it was made by an engine that has
/// been released since.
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
    /// How many of the requests of the process that have ended are remembered, so that their late answers
    /// are known for what they are.
    static constexpr std::size_t endedBound = 1'000;
    /// How many local ids of delivered messages are remembered, so that a copy of one is never sent again
    /// when the store no longer holds it under its local id.
    static constexpr std::size_t deliveredBound = 10'000;

    InClassAckTracker(ChatInClassEngine &engine, ChatInClassMessageStore &store);
    /// What still waits has ended without its answer.
    ~InClassAckTracker();
    Q_DISABLE_COPY_MOVE(InClassAckTracker)

    /// Enters a send whose request has \a sequence; the time-out counts from \a startMSecs. A send of the
    /// message that is waiting already gives way to this one.
    void addToSendWaitList(const ChatInClassMessagePtr &msg, qint64 startMSecs, quint32 sequence);
    /// Whether a send of the message with this local id awaits its acknowledgement.
    bool isWaiting(quint64 localId) const;
    /// Whether a send of the message with this local id was acknowledged: known before its wait is left.
    bool wasDelivered(quint64 localId) const;
    /// Enters a recall, hiding or recovery of \a target whose request has \a sequence and the target's main
    /// id as its tag. It has no time-out.
    void addCommand(Operation operation, const ChatInClassMessagePtr &target, quint32 sequence);

    void onAckChatInClass(const AckChatInClassResponse &response);
    /// Fails the sends that have waited too long.
    void onWaitThreadWorker();

private:
    /// What names a request, and its place among all requests, the oldest first.
    struct RequestKey
    {
        quint32 sequence;
        quint64 tag;
        quint64 order;
    };

    struct PendingSend
    {
        RequestKey key;
        ChatInClassMessagePtr msg;
        qint64 startMSecs = 0;
        /// The server refused it: it waits for its time-out, and no other answer is taken for it by its tag.
        bool isRefused = false;
        /// Its end is being recorded: it still counts as waiting, so that no resend starts before then, but
        /// nothing takes it again.
        bool isEnding = false;
    };

    struct PendingCommand
    {
        RequestKey key;
        Operation operation;
        ChatInClassMessagePtr target;
    };

    /// A request that has ended: answered, or left without its answer (timed out, given up, or replaced by a
    /// resend).
    struct EndedRequest
    {
        enum class Kind {
            Send,
            Command
        };

        RequestKey key;
        Kind kind;
        bool isAnswered;
    };

    /// An answer that names no request, by its sequence or its tag, that is known here: one that has been
    /// forgotten, or none of this process's.
    struct Unmatched
    {
    };

    /// What an answer settles: nothing more (a refused send, which waits for its time-out; a refused
    /// command), an acknowledged send, a carried-out command, a request that had ended, or nothing known.
    using Answered = std::variant<std::monostate, PendingSend, PendingCommand, EndedRequest, Unmatched>;

    struct Waits
    {
        std::vector<PendingSend> sends;
        std::vector<PendingCommand> commands;
        /// The local ids of acknowledged sends, the oldest first.
        std::deque<quint64> delivered;
    };

    /// Kept for the process, as its engines share one count of local ids. Locked after the waits.
    struct EndedRequests
    {
        std::deque<EndedRequest> requests;

        void remember(const RequestKey &key, EndedRequest::Kind kind, bool isAnswered);
    };

    static RequestKey keyOf(quint32 sequence, quint64 tag);
    static Locked<EndedRequests> &endedRequests();

    Answered takeAnswered(quint32 sequence, quint64 tag, bool isSuccess);
    static void logLate(const EndedRequest &ended);
    void completeSend(const PendingSend &send, quint32 mainId);
    void completeCommand(Operation operation, const ChatInClassMessagePtr &target);
    void endSend(quint64 order);

    ChatInClassEngine &m_engine;
    ChatInClassMessageStore &m_store;
    Locked<Waits> m_waits;
    ListBound m_commandBound{commandBound, lcInClass, "in-class recalls and hidings that await their answer"};
    ListBound m_deliveredBound{deliveredBound, lcInClass, "local ids of delivered in-class messages"};
};

} // namespace IxoChatEngine
