/*
 * Matches the server's answers to in-class sends, recalls and hidings with the requests that await
 * them, and fails sends that wait too long. A request gets a process-wide order number when it
 * enters. An answer passes through onAckChatInClass() to takeAnswered(), which picks the request
 * and updates the lists under the locks; the outcome is carried out after they are released, so a
 * slot may call back into the tracker. Where both locks are held, the one on the waits is taken
 * first, since mixed orders could deadlock.
 */
#include "inclass/InClassAckTracker.h"

#include "IxoChatEngine/ChatInClassEngine.h"
#include "inclass/ChatInClassMessageStore.h"
#include "platform/base/IxoTime.h"
#include "platform/core/CoreEngine.h"
#include "platform/serverproxy/InClassMessages.h"
#include "support/Intervals.h"
#include "support/Logging.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace IxoChatEngine {

namespace {

/// The oldest request, of all lists, that fits.
class OldestRequest
{
public:
    enum class List {
        None,
        Send,
        Command,
        Ended
    };

    // May be called for several lists in turn, as m_order keeps the lowest order found so far:
    // after a send of order 7, a command of order 4 takes over, while one of order 9 changes
    // nothing.
    template <typename Entries, typename Fits>
    void consider(List list, const Entries &entries, Fits fits)
    {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].key.order < m_order && fits(entries[i])) {
                m_list = list;
                m_index = i;
                m_order = entries[i].key.order;
            }
        }
    }

    List list() const { return m_list; }
    // A position in the list that list() names. It holds until that list changes, and means
    // nothing while list() is None.
    std::size_t index() const { return m_index; }

private:
    List m_list = List::None;
    std::size_t m_index = 0;
    // Starts at the highest value, so that the first entry that fits is taken.
    quint64 m_order = std::numeric_limits<quint64>::max();
};

} // namespace

InClassAckTracker::InClassAckTracker(ChatInClassEngine &engine, ChatInClassMessageStore &store)
    : m_engine(engine),
      m_store(store)
{
}

InClassAckTracker::~InClassAckTracker()
{
    m_waits.with([](Waits &waits) {
        endedRequests().with([&](EndedRequests &ended) {
            for (const PendingSend &send : waits.sends) {
                // A send that is ending was recorded by whoever marked it; a second record could
                // swallow an answer meant for another request. A refused send has had its answer,
                // so it is remembered as answered.
                if (!send.isEnding)
                    ended.remember(send.key, EndedRequest::Kind::Send, send.isRefused);
            }
            for (const PendingCommand &command : waits.commands)
                ended.remember(command.key, EndedRequest::Kind::Command, false);
        });
    });
}

void InClassAckTracker::addToSendWaitList(const ChatInClassMessagePtr &msg, qint64 startMSecs,
                                          quint32 sequence)
{
    const PendingSend send{keyOf(sequence, msg->id()), msg, startMSecs};
    m_waits.with([&](Waits &waits) {
        // A send that is ending is left alone: its end is recorded, and endSend() removes it by
        // its own order, so the new try can stand beside it under the same tag.
        const auto waiting = std::ranges::find_if(waits.sends, [&](const PendingSend &entry) {
            return entry.key.tag == send.key.tag && !entry.isEnding;
        });
        if (waiting == waits.sends.end()) {
            waits.sends.push_back(send);
            return;
        }
        // Recorded while the waits are still locked, so an answer to the earlier try finds either
        // its waiting entry or its record, with no gap between them.
        endedRequests().with([&](EndedRequests &ended) {
            ended.remember(waiting->key, EndedRequest::Kind::Send, waiting->isRefused);
        });
        *waiting = send;
    });
}

// Sends that are ending count too. Ask this before wasDelivered(): a delivered id is noted before
// its wait is left, so a false here means that the note is already there. Asked the other way
// round, a send completed in between would show up in neither.
bool InClassAckTracker::isWaiting(quint64 localId) const
{
    return m_waits.with([&](const Waits &waits) {
        return std::ranges::any_of(waits.sends,
                                   [&](const PendingSend &send) { return send.key.tag == localId; });
    });
}

bool InClassAckTracker::wasDelivered(quint64 localId) const
{
    return m_waits.with([&](const Waits &waits) {
        // The newest are at the back, and a resend is mostly of a recent message.
        return std::find(waits.delivered.crbegin(), waits.delivered.crend(), localId)
               != waits.delivered.crend();
    });
}

void InClassAckTracker::addCommand(Operation operation, const ChatInClassMessagePtr &target, quint32 sequence)
{
    const RequestKey key = keyOf(sequence, target->mainId());
    m_waits.with([&](Waits &waits) {
        waits.commands.push_back({key, operation, target});
        // The front command is recorded before the trim, while its key can still be read. The list
        // grows by one for each call, so one record is enough: the 1,001st command ends the first.
        if (waits.commands.size() > m_commandBound.most()) {
            endedRequests().with([&](EndedRequests &ended) {
                ended.remember(waits.commands.front().key, EndedRequest::Kind::Command, false);
            });
        }
        m_commandBound.trim(waits.commands);
    });
}

void InClassAckTracker::onAckChatInClass(const AckChatInClassResponse &response)
{
    const quint32 code = response.GetRspCode();
    const bool isSuccess = code == ResponseCode::Success;
    if (!isSuccess)
        qCWarning(lcInClass).noquote() << "error code:" << Qt::hex << code << responseMeaning(code);

    // Refusals go through as well, since they mark a send as refused or end a command.
    const Answered answered = takeAnswered(response.GetSequence(), response.GetTag(), isSuccess);
    // An empty answer (std::monostate) matches none of these branches: its request was found, but
    // nothing is left to carry out.
    if (const auto *send = std::get_if<PendingSend>(&answered))
        completeSend(*send, response.GetMsgMainID());
    else if (const auto *command = std::get_if<PendingCommand>(&answered))
        completeCommand(command->operation, command->target);
    else if (const auto *ended = std::get_if<EndedRequest>(&answered))
        logLate(*ended);
    else if (std::holds_alternative<Unmatched>(answered))
        qCInfo(lcInClass) << "answer that names no known in-class request, sequence:"
                          << response.GetSequence() << "tag:" << response.GetTag();
}

void InClassAckTracker::onWaitThreadWorker()
{
    // With a time-out of 30,000 ms and a clock at 100,000, sends started at 70,000 or earlier are
    // overdue.
    const qint64 latestOverdueStart =
        IxoTime::getDateTime().toMSecsSinceEpoch() - intervals().sendTimeout.count();
    std::vector<PendingSend> overdue;
    m_waits.with([&](Waits &waits) {
        endedRequests().with([&](EndedRequests &ended) {
            for (PendingSend &send : waits.sends) {
                if (!send.isEnding && send.startMSecs <= latestOverdueStart) {
                    // Marked rather than removed: takeAnswered() can no longer complete the send,
                    // yet isWaiting() holds until the message is set to failed.
                    send.isEnding = true;
                    ended.remember(send.key, EndedRequest::Kind::Send, send.isRefused);
                    overdue.push_back(send);
                }
            }
        });
    });

    for (const PendingSend &send : overdue) {
        send.msg->setSendStatus(ChatInClassMessage::SendStatus::Failed);
        // Comes before the signal, so that a slot that wants to resend doesn't find this try still
        // waiting.
        endSend(send.key.order);
        Q_EMIT m_engine.msgSendTimeout(send.msg, send.msg->id());
    }
}

// Looks first for sequence and tag together, then for the tag alone. Say a recall with sequence 20
// and order 3 and a send with sequence 21 and order 4 both have tag 7: answer (21, 7) ends the
// send, while (0, 7) fits neither exactly and goes to the recall, the older one.
InClassAckTracker::Answered InClassAckTracker::takeAnswered(quint32 sequence, quint64 tag, bool isSuccess)
{
    using List = OldestRequest::List;
    return m_waits.with([&](Waits &waits) {
        return endedRequests().with([&](EndedRequests &ended) -> Answered {
            OldestRequest found;
            const auto isNamed = [&](const auto &entry) {
                return entry.key.sequence == sequence && entry.key.tag == tag;
            };
            found.consider(List::Send, waits.sends, isNamed);
            found.consider(List::Command, waits.commands, isNamed);
            // Ended requests take part here so that a repeated answer with a known sequence is
            // used up by its own request and not charged, by its tag, to one that still waits.
            found.consider(List::Ended, ended.requests, isNamed);
            if (found.list() == List::None) {
                // Servers answer in order, so the oldest request under the tag that has had no answer is
                // meant.
                const auto hasTag = [&](const auto &entry) { return entry.key.tag == tag; };
                const auto awaitsAnswer = [&](const PendingSend &send) {
                    return hasTag(send) && !send.isRefused && !send.isEnding;
                };
                found.consider(List::Send, waits.sends, awaitsAnswer);
                // Commands need no check for refusal or ending, because their first answer takes
                // them off the list.
                found.consider(List::Command, waits.commands, hasTag);
                // While a resend waits, an earlier try of the message can't be told from it, and its answer
                // may have been lost: either answer says that the message has arrived.
                const bool isResendWaiting = std::ranges::any_of(waits.sends, awaitsAnswer);
                // A record takes one answer by tag alone. After a time-out without a resend, the
                // first such answer marks it as answered, and a second one passes it by.
                found.consider(List::Ended, ended.requests, [&](const EndedRequest &request) {
                    return hasTag(request) && !request.isAnswered
                           && !(isResendWaiting && request.kind == EndedRequest::Kind::Send);
                });
            }

            switch (found.list()) {
            case List::Send: {
                PendingSend &send = waits.sends[found.index()];
                // An ending send and its record share one order. The sends are considered first
                // and the comparison is strict, so an exact match lands here and the answer is
                // dropped.
                if (send.isEnding)
                    return {};
                // A refused send stays: the view learns of it through the time-out.
                if (!isSuccess) {
                    send.isRefused = true;
                    return {};
                }
                send.isEnding = true;
                ended.remember(send.key, EndedRequest::Kind::Send, true);
                // Noted in the same locked step that marks the send, so no thread can see its wait
                // end without the delivery being known.
                waits.delivered.push_back(send.key.tag);
                m_deliveredBound.trim(waits.delivered);
                // A copy: the entry stays on the list until completeSend() has updated the store.
                return send;
            }
            case List::Command: {
                // It is never answered again, so a refused one has nothing left to wait for.
                const auto command = waits.commands.begin() + std::ptrdiff_t(found.index());
                // Moved out first, because erasing invalidates the iterator and the key is still
                // needed for the record.
                PendingCommand taken = std::move(*command);
                waits.commands.erase(command);
                ended.remember(taken.key, EndedRequest::Kind::Command, true);
                return isSuccess ? Answered(std::move(taken)) : Answered();
            }
            case List::Ended: {
                EndedRequest &request = ended.requests[found.index()];
                request.isAnswered = true;
                return request;
            }
            case List::None:
                break;
            }
            return Unmatched();
        });
    });
}

void InClassAckTracker::logLate(const EndedRequest &ended)
{
    if (ended.kind == EndedRequest::Kind::Send)
        qCInfo(lcInClass) << "late acknowledgement of a send that has ended, local id:" << ended.key.tag;
    else
        qCInfo(lcInClass) << "late answer to a recall or hiding that has ended, main id:" << ended.key.tag;
}

// The message gets its main id before the store is updated from it, and its wait ends after that.
// Until the store knows of the delivery, isWaiting() therefore still holds a resend back.
void InClassAckTracker::completeSend(const PendingSend &send, quint32 mainId)
{
    const ChatInClassMessagePtr &msg = send.msg;
    msg->setMainId(mainId);
    msg->setSubId(mainId);
    msg->setSendStatus(ChatInClassMessage::SendStatus::Sent);
    m_store.updateMessage(*msg);
    endSend(send.key.order);
    Q_EMIT m_engine.msgSendSuccess(msg, msg->id(), mainId);
}

// Runs for accepted commands and changes the very object that addCommand() was given. The current
// user is the operator, as the request was this process's own. The flags are set before the
// signal, so slots see the new state.
void InClassAckTracker::completeCommand(Operation operation, const ChatInClassMessagePtr &target)
{
    target->setOperateUid(CoreEngine::instance()->getCurrentUid());
    if (operation == Operation::Recall) {
        target->setIsUndone(true);
        Q_EMIT m_engine.recallChatMsg(target, target->mainId(), target->subId(), target->senderUid());
    } else if (operation == Operation::Hide) {
        target->setIsDeleted(true);
        Q_EMIT m_engine.deleteChatMsg(target, target->mainId(), target->subId(), target->senderUid());
    } else {
        target->setIsDeleted(false);
        Q_EMIT m_engine.recoverChatMsg(target, target->mainId(), target->subId(), target->senderUid());
    }
}

// Goes by order and not by tag, since a resend with the same local id may have entered meanwhile
// and must stay.
void InClassAckTracker::endSend(quint64 order)
{
    m_waits.with([&](Waits &waits) {
        std::erase_if(waits.sends, [&](const PendingSend &send) { return send.key.order == order; });
    });
}

// The count is shared by all trackers because their ended requests share one list, where orders
// are compared. The atomic increment keeps two threads from getting the same order.
InClassAckTracker::RequestKey InClassAckTracker::keyOf(quint32 sequence, quint64 tag)
{
    static std::atomic<quint64> nextOrder = 0;
    return {sequence, tag, nextOrder++};
}

Locked<InClassAckTracker::EndedRequests> &InClassAckTracker::endedRequests()
{
    // Never destroyed, so that an engine that ends as the process does still finds it.
    static auto *const ended = new Locked<EndedRequests>();
    return *ended;
}

// The list runs by time of ending, not by order, so a search for the oldest request has to look
// through it whole. The 1,001st record pushes out the first.
void InClassAckTracker::EndedRequests::remember(const RequestKey &key, EndedRequest::Kind kind,
                                                bool isAnswered)
{
    requests.push_back({key, kind, isAnswered});
    if (requests.size() > endedBound)
        requests.pop_front();
}

} // namespace IxoChatEngine
