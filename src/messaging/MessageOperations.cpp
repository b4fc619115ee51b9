/*
 * Sends the requests that recall, hide, show and pin delivered messages, and carries out each
 * change when its answer comes. An operation is put in m_waiting before its request goes out and
 * leaves it when an answer takes it or when newer ones push it into m_givenUp. Whatever an answer
 * takes from either list is remembered in m_answered, so that a second answer is recognised. The
 * lists are guarded by m_mutex, which is released before the store is changed or a signal is
 * emitted.
 */
#include "messaging/MessageOperations.h"

#include "IxoChatEngine/ChatEngine.h"
#include "messaging/MessagePublisher.h"
#include "messaging/ServerMessages.h"
#include "platform/base/IxoTime.h"
#include "platform/contacts/ContactsEngine.h"
#include "platform/core/CoreEngine.h"
#include "store/DataStore.h"
#include "support/Intervals.h"
#include "support/Logging.h"

#include <algorithm>

namespace IxoChatEngine {

namespace {

// The request has its sequence as soon as it is built, so callers can register that sequence
// before they send.
OperateChatOnTop noticePinRequest(const ChatMsg &msg)
{
    const ClusterID id = msg.clusterID();
    return OperateChatOnTop(id.id(), quint16(id.type()), msg.msgID(), 0);
}

} // namespace

MessageOperations::MessageOperations(ChatEngine &engine, DataStore &store, MessagePublisher &publisher,
                                     IsUnderWay isUnderWay)
    : m_engine(engine),
      m_store(store),
      m_publisher(publisher),
      m_isUnderWay(std::move(isUnderWay))
{
}

MessageOperations::~MessageOperations()
{
    // The records go to a store that outlives this engine, so that a later one recognises answers
    // to them. The lock order, m_mutex and then the earlier requests, is the same as in names()
    // and hearSecondAnswer(), and must stay so to avoid a deadlock.
    const std::lock_guard lock(m_mutex);
    earlierRequests().with([&](EndedRequests<EarlierRequest> &earlier) {
        // The unanswered last, as their answers are the likelier to come.
        m_answered.forEach([&](quint32 sequence, const Answered &answered) {
            // The false says that this was an operation and not a send, which is what
            // earlierOperation() filters by.
            earlier.remember(sequence, {answered.message, false, answered.kind == Kind::PinNotice});
        });
        for (const GivenUp &givenUp : m_givenUp)
            earlier.remember(givenUp.requestSequence,
                             {givenUp.message, false, givenUp.kind == Kind::PinNotice});
        for (const Operation &operation : m_waiting)
            earlier.remember(operation.requestSequence,
                             {operation.message, false, operation.kind == Kind::PinNotice});
    });
}

void MessageOperations::cancelChatMsg(const ChatMsgPtr &msg, quint32 timeLimit)
{
    qCInfo(lcMessaging) << "ChatEngine start cancelChatMsg, msgId:" << msg->msgID()
                        << ",localId:" << msg->localID() << ",content:" << msg->content();
    const ClusterID id = msg->clusterID();
    const CancelChatInGroup request(id.id(), quint16(id.type()), msg->msgID(), msg->localID(), 0, nullptr,
                                    timeLimit);
    // Registered before it is sent, since the answer can arrive on another thread as soon as the
    // request is out. A refused operation sends nothing.
    if (addIfDelivered(Kind::Recall, msg, request.GetSequence()))
        sendCancelRequest(request);
}

void MessageOperations::showHideChatMsg(const ChatMsgPtr &msg, bool isVisible)
{
    const ClusterID id = msg->clusterID();
    const ChatHideShow request(id.id(), quint16(id.type()), msg->msgID(),
                               isVisible ? HideShowOperation::Show : HideShowOperation::Hide, {},
                               msg->localID(), 0, nullptr);
    // Show and hide are separate kinds, because the answer is matched to the operation and the
    // kind then says which change to make.
    if (addIfDelivered(isVisible ? Kind::Show : Kind::Hide, msg, request.GetSequence()))
        request.send();
}

void MessageOperations::setMessageToTop(const ChatMsgPtr &msg, bool isTop)
{
    // The contacts engine sends this request, so no sequence is known here. The entry keeps 0
    // instead, by which takeAnswered() and awaitsPin() recognise such a pin.
    if (!addIfDelivered(isTop ? Kind::Pin : Kind::Unpin, msg))
        return;
    if (isTop)
        ContactsEngine::instance()->requestTopMessage(msg->clusterID(), msg->msgID(), msg->localID());
    else
        ContactsEngine::instance()->requestCancelTopMessage(msg->clusterID(), msg->msgID(), msg->localID());
}

void MessageOperations::operateNoticeOnTop(const ChatMsgPtr &msg)
{
    const OperateChatOnTop request = noticePinRequest(*msg);
    if (addIfDelivered(Kind::PinNotice, msg, request.GetSequence()))
        request.send();
}

void MessageOperations::pinDeliveredNotice(const ChatMsgPtr &msg)
{
    const OperateChatOnTop request = noticePinRequest(*msg);
    // Skips the check of addIfDelivered(), so the caller must know that the message is delivered.
    // It is entered at once, as no later step could withdraw it.
    add(Kind::PinNotice, msg, request.GetSequence(), true);
    request.send();
}

bool MessageOperations::isWaiting(quint64 localId) const
{
    const std::lock_guard lock(m_mutex);
    // Includes operations that are not entered yet, so that a resend already sees one whose check
    // is still running.
    return std::any_of(m_waiting.begin(), m_waiting.end(),
                       [&](const Operation &operation) { return operation.message.localId == localId; });
}

MessageOperations::IsAbout MessageOperations::isAboutMessageOf(const GroupChatRecvAckResponse &ack)
{
    // Captures copies, so the result does not depend on the acknowledgement. Notice pins never
    // match, even with the same local id.
    return [id = clusterOf(ack), localId = ack.GetChatSequence()](bool isNoticePin,
                                                                  const RequestedMessage &message) {
        return !isNoticePin && message.localId == localId && message.cluster == id;
    };
}

// Looks at finished operations and those of earlier engines too, while awaits() asks only for
// those whose answer is still to come.
bool MessageOperations::names(const GroupChatRecvAckResponse &ack) const
{
    return names(ack.GetSequence(), isAboutMessageOf(ack), false);
}

bool MessageOperations::awaits(const GroupChatRecvAckResponse &ack) const
{
    return names(ack.GetSequence(), isAboutMessageOf(ack), true);
}

/// A server may number its answers itself, so that a sequence of the engine's comes with an answer to
/// another request.
bool MessageOperations::names(quint32 sequence, const IsAbout &isAbout, bool isOpenOnly) const
{
    // Pins sent by the contacts engine are kept with sequence 0, so an answer without a sequence
    // would otherwise match each of them that is about its message.
    if (sequence == 0)
        return false;
    // Both must agree. If sequence 7 was a recall of local id 40, an answer with sequence 7 for
    // local id 41 does not name it.
    const auto isNamed = [&](Kind kind, quint32 requestSequence, const RequestedMessage &message) {
        return requestSequence == sequence && isAbout(kind == Kind::PinNotice, message);
    };
    const std::lock_guard lock(m_mutex);
    // The pointer leads into m_answered and is good only while the lock is held.
    if (const Answered *const answered = m_answered.find(sequence);
        !isOpenOnly && answered && isAbout(answered->kind == Kind::PinNotice, answered->message))
        return true;
    if (const std::optional<EarlierRequest> earlier = isOpenOnly ? std::nullopt : earlierOperation(sequence);
        earlier && isAbout(earlier->isNoticePin, earlier->message))
        return true;
    // Given-up operations count as open, because their answers may still come.
    return std::any_of(m_waiting.begin(), m_waiting.end(),
                       [&](const Operation &operation) {
                           return isNamed(operation.kind, operation.requestSequence, operation.message);
                       })
           || std::any_of(m_givenUp.begin(), m_givenUp.end(), [&](const GivenUp &givenUp) {
                  return isNamed(givenUp.kind, givenUp.requestSequence, givenUp.message);
              });
}

bool MessageOperations::complete(const GroupChatRecvAckResponse &ack, AnswerKey key)
{
    // Taking the operation out under the lock means that two threads with the same answer cannot
    // both carry it out. The response code is not looked at here, so the caller must pass only
    // answers that grant the request; the others go to abandon().
    const std::optional<Operation> operation = takeAnswered(ack, key);
    if (!operation)
        return false;

    switch (operation->kind) {
    case Kind::Recall:
        qCInfo(lcMessaging) << "find it in vecUndoMsg, localID:" << operation->msg->localID();
        completeRecall(operation->msg, ack);
        break;
    case Kind::Hide:
    case Kind::Show:
        completeHideShow(operation->msg, operation->kind == Kind::Show, ack);
        break;
    case Kind::Pin:
    case Kind::Unpin:
    case Kind::PinNotice:
        processMessageToTopAck(operation->msg, operation->kind != Kind::Unpin, ack);
        break;
    }
    return true;
}

bool MessageOperations::abandon(const GroupChatRecvAckResponse &ack, AnswerKey key)
{
    // Takes the operation off the list without touching its message. It is still remembered as
    // answered, so a repeat of the refusal is recognised.
    return takeAnswered(ack, key).has_value();
}

bool MessageOperations::hearLate(const GroupChatRecvAckResponse &ack, AnswerKey key)
{
    // The server answers in order, so the oldest one of the message is answered first. A notice pin is
    // answered by a response of its own.
    const ClusterID id = clusterOf(ack);
    // The search runs from the front, where the oldest is. With AnswerKey::Request the sequence
    // alone decides, whatever the message.
    const std::optional<GivenUp> late = takeGivenUp([&](const GivenUp &givenUp) {
        if (key == AnswerKey::Request)
            return givenUp.requestSequence == ack.GetSequence();
        return givenUp.kind != Kind::PinNotice && givenUp.message.localId == ack.GetChatSequence()
               && givenUp.message.cluster == id;
    });
    // Only with AnswerKey::Request does the sequence identify the request, so only then can it
    // show a second answer. False leaves the acknowledgement to the caller.
    if (!late)
        return key == AnswerKey::Request && hearSecondAnswer(ack.GetSequence());

    // A given-up entry keeps ids and not the message, so the message is read from the store. When
    // it is gone, nothing is carried out.
    ChatMsgPtr msg;
    m_store.getChatMsgByMsgID(late->message.cluster, late->message.msgId, msg);
    // A late answer to a show, pin or unpin is only logged. A message already recalled is not
    // recalled again, which would emit the signal and save the tip twice.
    const bool isDone = ack.GetChatRspCode() == ResponseCode::Success && msg;
    // A recall is final; a hide holds only while nothing else was asked of its message, such as a show.
    const bool isRecall = isDone && late->kind == Kind::Recall && !msg->isUndone();
    // If a hide is given up and a show of the same message is requested after it, the late answer
    // to the hide must not undo the show.
    const bool isHide = isDone && late->kind == Kind::Hide && !late->isSuperseded && !msg->isDeleted();
    qCInfo(lcMessaging) << "late answer to a given-up" << nameOf(late->kind)
                        << (isRecall || isHide ? "carried out" : "changes nothing")
                        << ", code:" << ack.GetChatRspCode() << ",localID:" << late->message.localId;
    if (isRecall)
        completeRecall(msg, ack);
    else if (isHide)
        completeHideShow(msg, false, ack);
    return true;
}

void MessageOperations::onOperateNoticeOnTopResponse(const OperateChatOnTop::Response &response)
{
    const quint32 sequence = response.GetSequence();
    // Server ids count within a chat, which the answer need not name.
    const ClusterID id = clusterOf(response);
    // A chat id of 0 means that the answer names no chat, and the message id alone has to do.
    const bool namesChat = response.GetClusterID() != 0;
    const auto isAbout = [&](bool isNoticePin, const RequestedMessage &message) {
        return isNoticePin && message.msgId == response.GetSetMsgID()
               && (!namesChat || message.cluster == id);
    };
    // Its answers show nothing of how the server numbers acknowledgements: a server may echo those and give
    // these none. Only one that echoes tells a second answer by its sequence.
    const bool isOwnRequest = names(sequence, isAbout, !serverEchoesSequences());
    // With two pins of one message, sequences 5 and 9, an answer with 9 takes the second. One
    // whose sequence names neither takes the first, as equal ranks go to the older.
    const auto isForPin = [&](Kind kind, quint32 requestSequence, const RequestedMessage &message) {
        return isAbout(kind == Kind::PinNotice, message) && (!isOwnRequest || requestSequence == sequence);
    };

    const std::optional<Operation> pin = takeAnswered([&](const Operation &operation) {
        return int(isForPin(operation.kind, operation.requestSequence, operation.message));
    });
    // The pin is taken before the fault check below, so a refused one does not stay in the list
    // and catch the answer to a later pin.
    if (!pin) {
        const std::optional<GivenUp> late = takeGivenUp([&](const GivenUp &givenUp) {
            return isForPin(givenUp.kind, givenUp.requestSequence, givenUp.message);
        });
        if (late) {
            qCInfo(lcMessaging) << "late answer to a given-up notice pin changes nothing, code:"
                                << response.GetResponseCode() << ",localID:" << late->message.localId;
        } else if (isOwnRequest) {
            hearSecondAnswer(sequence);
        }
    }
    if (isFault(response) || !pin)
        return;
    pin->msg->setMessageTop(true);
    Q_EMIT m_engine.messageToTopChatMsg(pin->msg, true);
}

const char *MessageOperations::nameOf(Kind kind)
{
    switch (kind) {
    case Kind::Recall:
        return "recall";
    case Kind::Hide:
        return "hide";
    case Kind::Show:
        return "show";
    case Kind::Pin:
        return "pin";
    case Kind::Unpin:
        return "unpin";
    case Kind::PinNotice:
        return "notice pin";
    }
    return "operation";
}

/// A message without a server id has none for the request to name, and while it is on its way the answer
/// would end its send.
bool MessageOperations::addIfDelivered(Kind kind, const ChatMsgPtr &msg, quint32 requestSequence)
{
    // Counted as waiting before the check, so that a resend that starts meanwhile sees it and keeps out; a
    // second operation on the message is no hindrance.
    const bool isDelivered = msg->msgID() != 0;
    // Added as not entered, which makes takeAnswered() pass over it. An answer to a send still on
    // its way therefore cannot be mistaken for the answer to this operation.
    const quint64 serial = isDelivered ? add(kind, msg, requestSequence, false) : 0;
    // Runs without m_mutex, which add() has released. Only after this check may answers take the
    // entry.
    if (isDelivered && !m_isUnderWay(msg->localID())) {
        enter(serial);
        return true;
    }
    if (isDelivered)
        withdraw(serial);
    qCWarning(lcMessaging) << nameOf(kind)
                           << "refused, the message is not delivered yet, localID:" << msg->localID();
    return false;
}

quint64 MessageOperations::add(Kind kind, const ChatMsgPtr &msg, quint32 requestSequence, bool isEntered)
{
    // The ids are copied, so that the entry can still be matched and handed on as a given-up one
    // without the message object.
    const RequestedMessage message{msg->clusterID(), msg->localID(), msg->msgID()};
    const std::lock_guard lock(m_mutex);
    // Anything newly requested for a message outdates its given-up operations, which hearLate()
    // checks before it hides.
    for (GivenUp &earlier : m_givenUp)
        earlier.isSuperseded = earlier.isSuperseded || earlier.message.localId == message.localId;
    m_waiting.push_back({kind, msg, message, requestSequence, IxoTime::getDateTime().toMSecsSinceEpoch(),
                         ++m_lastSerial, isEntered});

    // One leaves at most, and only those after it are younger.
    if (m_waiting.size() > m_bound.most()) {
        // The oldest entry has to be copied before the trim below removes it. It is superseded
        // from the start if a younger operation on the same message waits behind it.
        const Operation &leaving = m_waiting.front();
        const bool isSuperseded =
            std::any_of(m_waiting.begin() + 1, m_waiting.end(), [&](const Operation &later) {
                return later.message.localId == leaving.message.localId;
            });
        m_givenUp.push_back({leaving.kind, leaving.message, leaving.requestSequence, isSuperseded});
    }
    m_bound.trim(m_waiting);
    m_givenUpBound.trim(m_givenUp);
    return m_lastSerial;
}

void MessageOperations::enter(quint64 serial)
{
    const std::lock_guard lock(m_mutex);
    // Found by serial, because one message can have several entries and pins share sequence 0. The
    // entry may have been pushed out since add(), and then there is nothing to enter.
    const auto entry = std::find_if(m_waiting.begin(), m_waiting.end(),
                                    [&](const Operation &operation) { return operation.serial == serial; });
    if (entry != m_waiting.end())
        entry->isEntered = true;
}

void MessageOperations::withdraw(quint64 serial)
{
    const std::lock_guard lock(m_mutex);
    std::erase_if(m_waiting, [&](const Operation &operation) { return operation.serial == serial; });
}

std::optional<MessageOperations::Operation>
MessageOperations::takeAnswered(const std::function<int(const Operation &)> &rank)
{
    // The rank function is called under this lock, so it must not call a method that takes m_mutex
    // itself.
    const std::lock_guard lock(m_mutex);
    auto best = m_waiting.end();
    int bestRank = 0;
    for (auto operation = m_waiting.begin(); operation != m_waiting.end(); ++operation) {
        // A rank of 0 means no match. Only a strictly higher rank replaces the best so far, so the
        // oldest wins among equals.
        if (const int ranked = operation->isEntered ? rank(*operation) : 0; ranked > bestRank) {
            best = operation;
            bestRank = ranked;
        }
    }
    if (best == m_waiting.end())
        return std::nullopt;
    // Moved out before the erase, which ends the life of the element.
    Operation taken = std::move(*best);
    m_waiting.erase(best);
    m_answered.remember(taken.requestSequence, {taken.kind, taken.message});
    return taken;
}

/// All operations on a message share its local id; those that the engine sent are told apart by their
/// request's sequence. By the local id alone, the others are answered in order, but one whose answer was lost
/// must not take the answer to a later one. From a server that is known to echo the engine's sequences, an
/// answer that carries another is rather for a request that the engine did not send itself, a pin, which may
/// come before the answer to an earlier request; any other server is taken to answer in order. A notice pin
/// is answered by a response of its own, never by an acknowledgement.
std::optional<MessageOperations::Operation>
MessageOperations::takeAnswered(const GroupChatRecvAckResponse &ack, AnswerKey key)
{
    // Requests made before this moment have waited longer than the send timeout, so their answers
    // are probably lost.
    const qint64 overdue = IxoTime::getDateTime().toMSecsSinceEpoch() - intervals().sendTimeout.count();
    const bool isOthersSequence = ack.GetSequence() != 0 && serverEchoesSequences();
    std::optional<Operation> taken = takeAnswered([&](const Operation &operation) {
        if (operation.kind == Kind::PinNotice)
            return 0;
        if (key == AnswerKey::Request)
            return int(operation.requestSequence == ack.GetSequence());
        if (operation.message.localId != ack.GetChatSequence())
            return 0;
        const bool isSentByOther = isOthersSequence && operation.requestSequence == 0;
        // The ranks are 4 for a pin in time and 3 for an overdue one when the sequence is
        // another's, 2 for other operations in time and 1 for overdue ones. With a timeout of 30
        // seconds, a recall of 40 seconds ago gets 1 and a hide of 5 seconds ago gets 2, so the
        // hide takes the answer although it is younger.
        return 1 + (isSentByOther ? 2 : 0) + (operation.requestedAt > overdue ? 1 : 0);
    });
    // Unless a pin of the message waits too, whose answer it might have been.
    if (taken && key == AnswerKey::Stranger && taken->requestSequence != 0
        && !awaitsPin(ack.GetChatSequence()))
        learnServerNumbersItself();
    return taken;
}

bool MessageOperations::awaitsPin(quint64 localId) const
{
    // Takes the lock itself, so it can be called only after the search in takeAnswered() has
    // ended. By then the operation just taken is no longer in the list.
    const std::lock_guard lock(m_mutex);
    return std::any_of(m_waiting.begin(), m_waiting.end(), [&](const Operation &operation) {
        return operation.requestSequence == 0 && operation.message.localId == localId;
    });
}

std::optional<MessageOperations::GivenUp>
MessageOperations::takeGivenUp(const std::function<bool(const GivenUp &)> &matches)
{
    const std::lock_guard lock(m_mutex);
    const auto match = std::find_if(m_givenUp.begin(), m_givenUp.end(), matches);
    if (match == m_givenUp.end())
        return std::nullopt;
    // Copied before the erase, then remembered as answered, so that the next answer with its
    // sequence counts as a second one.
    const GivenUp taken = *match;
    m_givenUp.erase(match);
    m_answered.remember(taken.requestSequence, {taken.kind, taken.message});
    return taken;
}

bool MessageOperations::hearSecondAnswer(quint32 sequence) const
{
    const std::lock_guard lock(m_mutex);
    // Only tells whether the sequence is known and logs it; no list changes. True lets the caller
    // treat the answer as dealt with.
    if (const Answered *const answered = m_answered.find(sequence)) {
        qCInfo(lcMessaging) << "second answer to a" << nameOf(answered->kind)
                            << "changes nothing, localID:" << answered->message.localId;
        return true;
    }
    // Its engine is gone, and with it what the request was for.
    const std::optional<EarlierRequest> earlier = earlierOperation(sequence);
    if (earlier)
        qCInfo(lcMessaging) << "answer to an operation of an earlier engine changes nothing, localID:"
                            << earlier->message.localId;
    return earlier.has_value();
}

std::optional<EarlierRequest> MessageOperations::earlierOperation(quint32 sequence)
{
    return earlierRequests().with(
        [&](const EndedRequests<EarlierRequest> &earlier) -> std::optional<EarlierRequest> {
            // The pointer must not leave this function, as the entry is guarded only during
            // with(); a copy is returned instead. Sends share the same store and are filtered out.
            const EarlierRequest *const request = earlier.find(sequence);
            if (!request || request->isSend)
                return std::nullopt;
            return *request;
        });
}

void MessageOperations::completeRecall(const ChatMsgPtr &msg, const GroupChatRecvAckResponse &ack)
{
    // Made to the stored message too, not stored from the copy, which may be older.
    m_publisher.announceUpdate(m_store.markChatMsg(msg, DataStore::Mark::Undone,
                                                   [](ChatMsg &recalled) { recalled.setIsUndone(true); }));
    qCInfo(lcMessaging) << "send undoChatMsg signal, localID:" << msg->localID();
    // Emitted after the store is marked, so a receiver that reads the message back finds it
    // recalled.
    Q_EMIT m_engine.undoChatMsg(msg);
    m_store.saveChatMsg(makeTip(ChatMsgType::RecallTip, ack, CoreEngine::instance()->getCurrentUid()));
}

void MessageOperations::completeHideShow(const ChatMsgPtr &msg, bool isVisible,
                                         const GroupChatRecvAckResponse &ack)
{
    const quint64 ownUid = CoreEngine::instance()->getCurrentUid();
    // Made to the stored message too, not stored from the copy, which may be older.
    if (isVisible) {
        m_publisher.announceUpdate(
            m_store.markChatMsg(msg, DataStore::Mark::Recovered, [](ChatMsg &shown) { shown.recover(); }));
        Q_EMIT m_engine.recoverChatMsg(msg);
    } else {
        // The server's time, so the mark does not depend on the local clock.
        const uint time = ack.GetTimestamp();
        m_publisher.announceUpdate(m_store.markChatMsg(msg, DataStore::Mark::Shielded, [&](ChatMsg &hidden) {
            hidden.shielding(ownUid, time, QString());
        }));
        Q_EMIT m_engine.shieldingChatMsg(msg);
    }
    // Both directions leave a tip of the same type, made from the acknowledgement.
    m_store.saveChatMsg(makeTip(ChatMsgType::HideShowTip, ack, ownUid));
}

void MessageOperations::processMessageToTopAck(const ChatMsgPtr &msg, bool isTop,
                                               const GroupChatRecvAckResponse &ack)
{
    const ClusterID id = clusterOf(ack);
    // The server id of the pinned message, not of the tip, which is a message of its own built
    // from the acknowledgement.
    const quint64 pinnedId = msg->msgID();
    msg->setMessageTop(isTop);
    Q_EMIT m_engine.messageToTopChatMsg(msg, isTop);
    // Only an unpin has something to clear in the contacts engine.
    if (!isTop)
        ContactsEngine::instance()->clearTopMessage(id, pinnedId);

    const quint64 ownUid = CoreEngine::instance()->getCurrentUid();
    const quint8 operation = isTop ? PinOperation::Pin : PinOperation::Unpin;
    const ChatMsgPtr tip = makePinTip(ack, ownUid, pinnedId, operation);
    // The tip is stored before the pin state is changed, as that change is given the tip.
    m_store.saveChatMsg(tip);
    m_publisher.announceUpdate(m_store.messageToTopChatMsg(id, pinnedId, operation, QString(), tip));
    m_publisher.emitReceiveChatMsgSignal(tip, false);

    std::vector<ChatMsgPtr> pinned;
    // A range from the id to itself reads back this one message as it is after the change. If the
    // store has none, the last signal is left out.
    m_engine.queryChatMsgs(id, pinned, pinnedId, pinnedId);
    if (!pinned.empty())
        Q_EMIT m_engine.updateMessageToTopAck(tip, pinned.front());
}

// The common end of both ways to recall, so that each request is logged alike.
void sendCancelRequest(const CancelChatInGroup &request)
{
    qCInfo(lcMessaging) << "requestCancelChatMsg, groudId:" << request.clusterId
                        << ", msgID:" << request.targetMsgId << ",sequence:" << request.chatSequence
                        << ",timeLimit:" << request.timeLimit;
    request.send();
}

void requestCancelChatMsg(const ClusterID &id, quint64 msgId, quint64 sequence, quint32 timeLimit)
{
    // Nothing is put in a waiting list here, so unlike after cancelChatMsg() the answer finds no
    // operation to complete.
    sendCancelRequest(CancelChatInGroup(id.id(), quint16(id.type()), msgId, sequence, 0, nullptr, timeLimit));
}

void requestModifyChatMsg(const ChatMsg &msg)
{
    const ClusterID id = msg.clusterID();
    // Sends the content and push text as the message holds them now, so the caller must have
    // changed it already. This is not registered as an operation either.
    ModifyChatAppendixInGroup(id.id(), quint16(id.type()), msg.msgID(), quint16(msg.type()),
                              msg.toSvrJsonString().toStdString(), 0, nullptr,
                              msg.makePushContent().toStdString(), msg.localID(), 0, nullptr)
        .send();
}

} // namespace IxoChatEngine
