/*
 * Asks the engine to recall, hide, show, pin and forward messages and checks which waiting request
 * each of the server's answers ends. An answer can be matched by the sequence of its request or by
 * its message, and operations on a message share its local id with its send, so the tests delay,
 * refuse, drop, repeat and renumber answers to tell these roads apart. Late and repeated answers
 * are built from the requests that the server has recorded. What the engine has learnt of the
 * server's sequences outlives a single engine, so tests that depend on it set it first.
 */
#include "OutgoingTest.h"

#include "harness/LogCapture.h"
#include "messaging/MessageOperations.h"
#include "platform/base/IxoTrack.h"

#include <QJsonDocument>

#include <thread>

using namespace IxoEngine;
using namespace Testing;
using namespace std::chrono_literals;

using Operations = OutgoingTest;

TEST_F(Operations, AnswersDoNotCountAsSendsOfTheirTarget)
{
    ChatMsgPtr msg = sendText(group);
    const quint64 msgId = msg->msgID();
    SignalLog sent(engine, &ChatEngine::msgSendSuccess);
    SignalLog hidden(engine, &ChatEngine::shieldingChatMsg);
    SignalLog shown(engine, &ChatEngine::recoverChatMsg);
    SignalLog pinned(engine, &ChatEngine::updateMessageToTopAck);

    // Four operations now wait at once, each with the local id that the message's send had. When
    // the held answers come, each must give its own signal, none may look like a finished send,
    // and the message keeps the server id that the send gave it.
    server().delay();
    engine->showHideChatMsg(msg);
    engine->showHideChatMsg(msg, true);
    engine->setMessageToTop(msg);
    engine->cancelChatMsg(msg);
    server().restore();
    settle();

    EXPECT_EQ(hidden.count(), 1);
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(pinned.count(), 1);
    EXPECT_EQ(sent.count(), 0);
    EXPECT_EQ(stored(group, msg->localID())->msgID(), msgId);
    EXPECT_TRUE(stored(group, msg->localID())->isUndone());
}

TEST_F(Operations, RefusedOrLostRecallIsNotCompletedByAPin)
{
    ChatMsgPtr msg = sendText(group);
    SignalLog pinned(engine, &ChatEngine::updateMessageToTopAck);

    server().refuse<CancelChatInGroup>(ResponseCode::MemberMuted);
    engine->cancelChatMsg(msg);
    settle();
    server().staySilent<CancelChatInGroup>();
    engine->cancelChatMsg(msg);
    // By now the recall that nobody answers is a minute old. The pin's answer must go to the pin
    // and leave the recall open; were it taken for the recall's, the row would be undone.
    IxoTime::setOffset(1min);
    engine->setMessageToTop(msg);

    ASSERT_TRUE(pinned.waitFor(1));
    EXPECT_FALSE(stored(group, msg->localID())->isUndone());
    EXPECT_EQ(stored(group, msg->localID())->sentStatus(), SentStatus::Sent);
}

TEST_F(Operations, SlowAnswerIsNotTakenByANoticePin)
{
    ChatMsgPtr msg = sendText(group);
    SignalLog undone(engine, &ChatEngine::undoChatMsg);
    SignalLog pinned(engine, &ChatEngine::messageToTopChatMsg);

    // A notice pin is answered by a response of its own, which is lost here.
    server().staySilent<OperateChatOnTop>();
    engine->operateNoticeOnTop(msg);
    // The recall is younger than the lost notice pin, and its answer comes a minute late. If the
    // oldest waiting operation took that answer, the notice pin would be announced and the recall
    // would stay open.
    server().delay<CancelChatInGroup>();
    engine->cancelChatMsg(msg);
    IxoTime::setOffset(1min);
    server().restore();

    ASSERT_TRUE(undone.waitFor(1));
    settle();
    EXPECT_EQ(pinned.count(), 0);
    EXPECT_TRUE(stored(group, msg->localID())->isUndone());
}

TEST_F(Operations, NoticePinIsAnsweredInItsOwnChat)
{
    const ClusterID other = Sandbox::Sandbox::addGroup(501);
    ChatMsgPtr first = sendText(group);
    ChatMsgPtr second = sendText(other);
    // Both chats give their message the same server id, so an answer that names a notice by this
    // id alone fits two waiting pins; the chat must settle which one ends.
    ASSERT_EQ(first->msgID(), second->msgID());
    SignalLog pinned(engine, &ChatEngine::messageToTopChatMsg);

    server().staySilent<OperateChatOnTop>();
    engine->operateNoticeOnTop(first);
    server().restore();
    engine->operateNoticeOnTop(second);

    ASSERT_TRUE(pinned.waitFor(1));
    settle();
    EXPECT_EQ(pinned.count(), 1);
    EXPECT_EQ(std::get<0>(pinned.last())->clusterID(), other);
}

TEST_F(Operations, UnansweredOperationsWaitUpToABoundThatTheOldestLeave)
{
    constexpr std::size_t beyond = 2;
    std::vector<ChatMsgPtr> msgs;
    // Ids run from 1 to bound + 2, so once all are recalled, messages 1 and 2 have been pushed out
    // by the youngest two.
    for (quint64 msgId = 1; msgId <= IxoChatEngine::MessageOperations::bound + beyond; ++msgId)
        msgs.push_back(addMessage(sampleMessage(group, msgId)));
    SignalLog undone(engine, &ChatEngine::undoChatMsg);
    const LogCapture log;

    server().delay<CancelChatInGroup>();
    for (ChatMsgPtr &msg : msgs)
        engine->cancelChatMsg(msg);
    settle();
    EXPECT_EQ(log.count("operations that await their answer are at their bound"), 1);
    server().restore();
    settle();
    // Those that left are still known by their late answers, and a recall that was carried out holds.
    EXPECT_EQ(log.count("late answer to a given-up recall carried out"), int(beyond));
    // All recalls are announced, the two that were given up included, and the first asked comes
    // first.
    ASSERT_EQ(undone.count(), int(msgs.size()));
    EXPECT_EQ(std::get<0>(undone.at(0))->msgID(), msgs[0]->msgID());
}

namespace {

/// One operation on a message, the requests that carry it, and a second answer to the last.
struct Operation
{
    // AnAnswerEndsOnlyTheOperationThatItAnswers also looks up its signal counts by this name, so
    // "recall", "hide", "show" and "pin" must stay equal to the strings that it connects.
    const char *name;
    std::function<void(ChatEngine &, ChatMsgPtr &)> ask;
    // Hide and show go out as the same request type, as do pin and unpin, so this count doesn't
    // tell the two of a pair apart. It covers what the server has recorded so far, so compare it
    // with an earlier count.
    std::function<std::size_t(const Sandbox::ChatServer &)> requests;
    std::function<void(Sandbox::ChatServer &)> answerAgain;
};

template <typename Request>
std::size_t countOf(const Sandbox::ChatServer &server)
{
    return server.requests<Request>().size();
}

/// An answer of a kind that the client sent last, with the sequence of its request.
template <typename Request>
GroupChatRecvAckResponse answerTo(const Sandbox::ChatServer &server, quint32 code, quint64 msgId)
{
    // At least one such request must have been recorded: back() of an empty list is undefined. The
    // answer is filled from a copy, so what the client sends later doesn't change it.
    const Request request = server.requests<Request>().back();
    GroupChatRecvAckResponse ack;
    ack.clusterId = request.clusterId;
    ack.clusterType = request.clusterType;
    ack.chatSequence = request.chatSequence;
    ack.sequence = request.GetSequence();
    ack.msgId = msgId;
    ack.timestamp = quint32(IxoTime::getSecsSinceEpoch());
    ack.chatRspCode = code;
    return ack;
}

template <typename Request>
quint32 lastSequenceOf(const Sandbox::ChatServer &server)
{
    return server.requests<Request>().back().GetSequence();
}

/// Delivers the success of the request of a kind that the client sent last, under a sequence to be given.
template <typename Request>
std::function<void(quint32 sequence)> acknowledgeLast(Sandbox::ChatServer &server, quint64 msgId)
{
    // The acknowledgement is built now, from the request that is the last at this moment; the
    // returned function sets only its sequence. It may be called after more requests have gone
    // out, but not after the server is gone, which it holds by reference.
    return
        [&server, ack = answerTo<Request>(server, ResponseCode::Success, msgId)](quint32 sequence) mutable {
            ack.sequence = sequence;
            server.deliver(ack);
        };
}

void answerAgain(Sandbox::ChatServer &server)
{
    server.repeatLastAcknowledgement();
}

void answerNoticePinAgain(Sandbox::ChatServer &server)
{
    // A notice pin gets a response of its own type, which names the notice by its server id, so it
    // is rebuilt here from the last request and not repeated like an acknowledgement.
    const OperateChatOnTop request = server.requests<OperateChatOnTop>().back();
    OperateChatOnTop::Response answer;
    answer.clusterId = request.clusterId;
    answer.clusterType = request.clusterType;
    answer.setMsgId = request.setMsgId;
    answer.sequence = request.GetSequence();
    server.deliver(answer);
}

// Tests pick entries by index: 0 is the recall, 1 the hide, 2 the show and 3 the pin. Put new
// entries at the end, or those tests will quietly ask for something else. Each entry is also run
// by AndSendsOfOneMessageNeverWaitTogether, so its operation must refuse a message that isn't
// delivered yet.
const Operation operations[] = {
    {"recall", [](ChatEngine &engine, ChatMsgPtr &msg) { engine.cancelChatMsg(msg); },
     &countOf<CancelChatInGroup>, &answerAgain},
    {"hide", [](ChatEngine &engine, ChatMsgPtr &msg) { engine.showHideChatMsg(msg); }, &countOf<ChatHideShow>,
     &answerAgain},
    {"show", [](ChatEngine &engine, ChatMsgPtr &msg) { engine.showHideChatMsg(msg, true); },
     &countOf<ChatHideShow>, &answerAgain},
    {"pin", [](ChatEngine &engine, ChatMsgPtr &msg) { engine.setMessageToTop(msg); }, &countOf<SetChatOnTop>,
     &answerAgain},
    {"unpin", [](ChatEngine &engine, ChatMsgPtr &msg) { engine.setMessageToTop(msg, false); },
     &countOf<SetChatOnTop>, &answerAgain},
    {"notice pin", [](ChatEngine &engine, ChatMsgPtr &msg) { engine.operateNoticeOnTop(msg); },
     &countOf<OperateChatOnTop>, &answerNoticePinAgain},
};

} // namespace

TEST_F(Operations, AndSendsOfOneMessageNeverWaitTogether)
{
    for (const Operation &operation : operations) {
        SCOPED_TRACE(operation.name);
        SignalLog sent(engine, &ChatEngine::msgSendSuccess);
        SignalLog failed(engine, &ChatEngine::msgSendFailure);

        // On a message on its way the request could name no server id, and its answer would end the send.
        server().delay<ChatInGroup>();
        quint64 localId = 0;
        engine->sentTextChatMsg(group, "hello", {}, 0, {}, &localId);
        ChatMsgPtr sending = stored(group, localId);
        // The same request type may have been recorded in an earlier round, by the hide before the
        // show for instance, so only the difference counts.
        const std::size_t before = operation.requests(server());
        {
            // The capture ends with this block, so that the warning count covers the refused
            // operation and nothing of the later steps.
            const LogCapture log;
            operation.ask(*engine, sending);
            EXPECT_EQ(log.count("refused, the message is not delivered yet"), 1);
            EXPECT_EQ(log.warningCount(), 1);
        }
        // Moving it sends nothing.
        EXPECT_EQ(engine->reSendSharedImage(sending), 0);
        server().restore();
        ASSERT_TRUE(sent.waitFor(1));
        settle();
        // Once the held send is answered, nothing of the refused operation may follow: it was
        // dropped, not put off until the message had its id.
        EXPECT_EQ(operation.requests(server()), before);
        EXPECT_EQ(std::get<0>(sent.last())->msgID(), stored(group, localId)->msgID());

        // While an operation waits, a resend's answer could not be told from the operation's.
        ChatMsgPtr delivered = stored(group, localId);
        // Now the other way round: the message is delivered, so the operation is accepted, and
        // while its answer is held both kinds of resend are turned down with -1. The number of
        // sends must not grow.
        const std::size_t sends = server().requests<ChatInGroup>().size();
        server().delay();
        operation.ask(*engine, delivered);
        EXPECT_EQ(engine->resendMsg(delivered), -1);
        EXPECT_EQ(engine->resendMsg(delivered, true), -1);
        // It sends nothing that the operation's answer could end.
        EXPECT_EQ(engine->reSendSharedImage(delivered), 0);
        server().restore();
        settle();
        EXPECT_EQ(server().requests<ChatInGroup>().size(), sends);
        EXPECT_EQ(sent.count(), 1);
        EXPECT_EQ(failed.count(), 0);
        EXPECT_EQ(stored(group, localId)->msgID(), std::get<0>(sent.last())->msgID());
    }
}

TEST_F(Operations, LateAnswersNeverEndTheSendOfTheirTarget)
{
    struct Case
    {
        const char *name;
        // Asked in this order before any answer comes; one late answer is then delivered for each.
        std::vector<const Operation *> asked;
        quint32 code;
        // The operations are lost with a restart, not pushed out by the bound, so the new engine
        // remembers nothing of them.
        bool isAfterRestart;
        bool isUndone;
        bool isHidden;
        const char *logged;
    };
    const Operation *const recall = &operations[0];
    const Operation *const hide = &operations[1];
    const Operation *const show = &operations[2];
    const Operation *const pin = &operations[3];
    constexpr quint32 muted = ResponseCode::MemberMuted;
    const char *const carriedOut = "carried out";
    const char *const unchanged = "changes nothing";
    // A given-up recall or hide still takes effect when its success comes late, while a refusal
    // changes nothing. A hide and a show that were both given up get two successes, each logged as
    // changing nothing, and the message stays visible. After a restart the message is found with
    // its send ended, so even a successful recall leaves the row as it was.
    const Case cases[] = {
        {"recall", {recall}, ResponseCode::Success, false, true, false, carriedOut},
        {"refused recall", {recall}, muted, false, false, false, unchanged},
        {"hide", {hide}, ResponseCode::Success, false, false, true, carriedOut},
        {"refused hide", {hide}, muted, false, false, false, unchanged},
        {"hide and then show", {hide, show}, ResponseCode::Success, false, false, false, unchanged},
        {"pin", {pin}, ResponseCode::Success, false, false, false, unchanged},
        {"recall of the last run", {recall}, ResponseCode::Success, true, false, false, "send has ended"},
        {"refused hide of the last run", {hide}, muted, true, false, false, "send has ended"},
    };

    const ClusterID other = Sandbox::Sandbox::addGroup(501);
    std::vector<ChatMsgPtr> others;
    // Exactly as many recalls as the bound holds. Asked after the target's one or two operations,
    // they make bound + 1 or bound + 2 in all and so push out the target's, which are the oldest.
    for (quint64 msgId = 1; msgId <= IxoChatEngine::MessageOperations::bound; ++msgId)
        others.push_back(addMessage(sampleMessage(other, msgId)));

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Ends what still waits from the case before, which the silent server never answered.
        restart();
        server().restore();
        ChatMsgPtr target = sendText(group);
        const quint64 msgId = target->msgID();

        server().staySilent();
        for (const Operation *operation : c.asked)
            operation->ask(*engine, target);
        if (c.isAfterRestart) {
            restart();
        } else {
            for (ChatMsgPtr &msg : others)
                engine->cancelChatMsg(msg);
        }
        settle();

        SignalLog sent(engine, &ChatEngine::msgSendSuccess);
        SignalLog failed(engine, &ChatEngine::msgSendFailure);
        SignalLog tracked(IxoTrack::instance(), &IxoTrack::tracked);
        const LogCapture log;
        // No sequence is set, so the local id in chatSequence is what the engine has to go by.
        GroupChatRecvAckResponse late;
        late.clusterId = group.id();
        late.chatSequence = target->localID();
        // A server id other than the stored one: if the answer were taken for the send's, the row
        // would change from msgId to msgId + 100.
        late.msgId = msgId + 100;
        late.timestamp = quint32(IxoTime::getSecsSinceEpoch());
        late.chatRspCode = c.code;
        for (std::size_t i = 0; i < c.asked.size(); ++i)
            server().deliver(late);
        settle();

        EXPECT_EQ(log.count(c.logged), int(c.asked.size()));
        EXPECT_EQ(sent.count(), 0);
        EXPECT_EQ(failed.count(), 0);
        EXPECT_EQ(tracked.count(), 0);
        const ChatMsgPtr now = stored(group, target->localID());
        EXPECT_EQ(now->msgID(), msgId);
        EXPECT_EQ(now->sentStatus(), SentStatus::Sent);
        EXPECT_EQ(now->isUndone(), c.isUndone);
        EXPECT_EQ(now->isDeleted(), c.isHidden);
    }
}

/// A server need not echo a request's sequence: the chat sequence, or a notice's server id, still tells what
/// an answer is for, and each request ends once.
TEST_F(Operations, AnswersFindTheirRequestsWhateverSequenceTheServerGivesThem)
{
    using Sequence = Sandbox::ChatServer::AnswerSequence;
    using Judged = IxoChatEngine::ServerSequences;
    const struct
    {
        const char *name;
        Sequence sequence;
        /// What its answers teach the engine.
        Judged learnt;
    } servers[] = {{"echoed", Sequence::Echo, Judged::Echoed},
                   {"none", Sequence::None, Judged::Unknown},
                   {"the server's own", Sequence::Own, Judged::Own},
                   {"always the same of the server's", Sequence::Same, Judged::Own},
                   {"always 1, a number of the engine's", Sequence::One, Judged::Own}};
    quint64 receivedId = 5000;
    for (const auto &[name, sequence, learnt] : servers) {
        SCOPED_TRACE(name);
        server().answerWith(sequence);
        // What the engine learnt in the round before is still there, so each kind of server starts
        // from nothing known.
        IxoChatEngine::serverSequences() = Judged::Unknown;
        std::map<std::string, int> done;
        // Qt calls a functor that has no receiver object straight from the thread that emits, so
        // done may be read only once the engine has settled.
        const auto count = [&done](const char *what) { return [&done, what] { ++done[what]; }; };
        const QMetaObject::Connection connections[] = {
            QObject::connect(engine, &ChatEngine::msgSendSuccess, count("sent")),
            QObject::connect(engine, &ChatEngine::msgSendFailure, count("failed")),
            QObject::connect(engine, &ChatEngine::undoChatMsg, count("recall")),
            QObject::connect(engine, &ChatEngine::shieldingChatMsg, count("hide")),
            QObject::connect(engine, &ChatEngine::recoverChatMsg, count("show")),
            QObject::connect(engine, &ChatEngine::messageToTopChatMsg, count("pin")),
            QObject::connect(engine, &ChatEngine::updateMessageToTopAck, count("pin tip")),
        };

        ChatMsgPtr msg = sendText(group);
        const quint64 msgId = msg->msgID();
        EXPECT_NE(msgId, 0u);
        EXPECT_EQ(msg->sentStatus(), SentStatus::Sent);
        // Two at once, whose answers come in order.
        server().delay();
        engine->showHideChatMsg(msg);
        engine->setMessageToTop(msg);
        server().restore();
        settle();
        engine->showHideChatMsg(msg, true);
        engine->operateNoticeOnTop(msg);
        settle();
        engine->cancelChatMsg(msg);
        settle();

        // The pin signal comes twice, for the plain pin and for the notice pin, but the tip comes
        // for the plain one only. Since whole maps are compared, a failed send or a connected
        // signal too many fails the test as well.
        const std::map<std::string, int> once = {{"sent", 1}, {"recall", 1}, {"hide", 1},
                                                 {"show", 1}, {"pin", 2},    {"pin tip", 1}};
        EXPECT_EQ(done, once);
        const ChatMsgPtr now = stored(group, msg->localID());
        EXPECT_EQ(now->msgID(), msgId);
        EXPECT_TRUE(now->isUndone());
        // The functors refer to done and must be gone before it is; the steps below also set off
        // the same signals again.
        for (const QMetaObject::Connection &connection : connections)
            QObject::disconnect(connection);

        EXPECT_EQ(IxoChatEngine::serverSequences().load(), learnt);

        // A hide or a recall waits with a pin of its message; the server refuses the first and carries out
        // the pin. A pin's answer may come first only from a server that is known to echo the engine's
        // sequences: from any other, what comes first answers the earlier request. So it is whatever the
        // engine has learnt, also before it has learnt anything, and a notice pin's answer, which its message
        // keys, teaches it nothing.
        const struct
        {
            const char *name;
            bool isReceived;
            Judged judged;
            bool isNoticePinAnswered;
        } states[] = {
            {"a sent message", false, learnt, false},
            {"a received message", true, learnt, false},
            {"a received message in a fresh process", true, Judged::Unknown, false},
            {"a sent message after a notice pin's answer without a sequence", false, learnt, true},
        };
        for (const auto &state : states) {
            for (const bool isRecall : {false, true}) {
                for (const bool isPinAnsweredFirst : {false, true}) {
                    // This leaves 14 rounds for the echoing server, 3 states with 4 rounds and 1
                    // with 2, and 8 for each of the others.
                    if (isPinAnsweredFirst && state.judged != Judged::Echoed)
                        continue;
                    SCOPED_TRACE(std::string(state.name) + ", " + (isRecall ? "recall" : "hide") + " refused"
                                 + (isPinAnsweredFirst ? " after the pin's answer" : ""));
                    ChatMsgPtr target =
                        state.isReceived ? addMessage(sampleMessage(group, ++receivedId)) : sendText(group);
                    // The answers of the round before may have taught the engine something, so the
                    // state is set anew each time.
                    IxoChatEngine::serverSequences() = state.judged;
                    if (state.isNoticePinAnswered) {
                        ChatMsgPtr notice = sendText(group);
                        server().staySilent<OperateChatOnTop>();
                        engine->operateNoticeOnTop(notice);
                        settle();
                        server().restore();
                        // Only the chat and the server id are filled in. This answer ends the
                        // notice pin of another message and must leave what the engine has learnt
                        // as it was, which the assertion below checks.
                        OperateChatOnTop::Response answer;
                        answer.clusterId = group.id();
                        answer.setMsgId = notice->msgID();
                        server().deliver(answer);
                        settle();
                    }
                    ASSERT_EQ(IxoChatEngine::serverSequences().load(), state.judged);
                    SignalLog pinned(engine, &ChatEngine::messageToTopChatMsg);
                    // With only the recall and the hide held, the pin's answer gets through ahead
                    // of the refusal; with everything held, the answers come in the order of the
                    // requests.
                    if (isPinAnsweredFirst) {
                        server().delay<CancelChatInGroup>();
                        server().delay<ChatHideShow>();
                    } else {
                        server().delay();
                    }
                    if (isRecall) {
                        engine->cancelChatMsg(target);
                        server().refuse<CancelChatInGroup>(ResponseCode::MemberMuted);
                    } else {
                        engine->showHideChatMsg(target);
                        server().refuse<ChatHideShow>(ResponseCode::MemberMuted);
                    }
                    engine->setMessageToTop(target);
                    if (isPinAnsweredFirst) {
                        ASSERT_TRUE(pinned.waitFor(1));
                    }
                    // The held requests must be answered while the refusal is still in force,
                    // hence before restore().
                    server().answerHeld();
                    server().restore();
                    settle();
                    EXPECT_EQ(pinned.count(), 1);
                    const ChatMsgPtr after = stored(group, target->localID());
                    EXPECT_FALSE(after->isUndone());
                    EXPECT_FALSE(after->isDeleted());
                    // Nothing of them waits to take a later answer.
                    SignalLog hidden(engine, &ChatEngine::shieldingChatMsg);
                    // Had the first hide or recall, or the pin, been left waiting, it could take
                    // the answer to this hide: then no hide would be announced, or a second pin
                    // would.
                    engine->showHideChatMsg(target);
                    settle();
                    EXPECT_EQ(hidden.count(), 1);
                    EXPECT_EQ(pinned.count(), 1);
                }
            }
        }

        // A repeat of an answer under a sequence of the server's is known for what it is, also while another
        // operation on its message waits; one without a sequence can't be told from that one's answer.
        if (sequence != Sequence::None) {
            ChatMsgPtr target = sendText(group);
            SignalLog shown(engine, &ChatEngine::recoverChatMsg);
            engine->showHideChatMsg(target);
            settle();
            server().delay<ChatHideShow>();
            engine->showHideChatMsg(target, true);
            // The last acknowledgement is that of the hide, a success, while the show of the same
            // message is held. Were it taken for the show's, the message would be shown; the
            // show's true answer, a refusal, comes after it.
            server().repeatLastAcknowledgement();
            server().refuse<ChatHideShow>(ResponseCode::MemberMuted);
            server().answerHeld();
            server().restore();
            settle();
            EXPECT_EQ(shown.count(), 0);
            EXPECT_TRUE(stored(group, target->localID())->isDeleted());
        }

        // Refusals of one request look alike: a second one is the refusal of a second request of its
        // message, which then waits no more to take a later answer.
        {
            ChatMsgPtr target = sendText(group);
            SignalLog undone(engine, &ChatEngine::undoChatMsg);
            SignalLog hidden(engine, &ChatEngine::shieldingChatMsg);
            server().refuse<CancelChatInGroup>(ResponseCode::MemberMuted);
            engine->cancelChatMsg(target);
            settle();
            // The second refusal must not pass for a repeat of the first. If this second recall
            // stayed open, the success of the hide below could end it, and the message would be
            // recalled and not hidden.
            engine->cancelChatMsg(target);
            settle();
            server().restore();
            engine->showHideChatMsg(target);
            settle();
            EXPECT_EQ(undone.count(), 0);
            EXPECT_EQ(hidden.count(), 1);
            EXPECT_FALSE(stored(group, target->localID())->isUndone());
            EXPECT_TRUE(stored(group, target->localID())->isDeleted());
        }

        // Nor does a sequence of the server's name anything for the next engine.
        restart();
        // The server keeps its way of numbering while the engine starts anew; a plain send and a
        // hide must still find their answers.
        ChatMsgPtr later = sendText(group);
        EXPECT_EQ(later->sentStatus(), SentStatus::Sent);
        SignalLog hidden(engine, &ChatEngine::shieldingChatMsg);
        engine->showHideChatMsg(later);
        settle();
        EXPECT_EQ(hidden.count(), 1);
    }
    server().answerWith(Sequence::Echo);
}

/// From a server that is not known to echo, a sequence that names only a request about the same message that
/// has ended is a number of the server's own: the chat sequence decides, and the operation that waits ends.
TEST_F(Operations, AnOwnNumberThatNamesAnEndedRequestOfTheMessageDecidesNothing)
{
    using Judged = IxoChatEngine::ServerSequences;
    const struct
    {
        const char *name;
        /// Asks, about \a target, for what ended, and returns the sequence of its request.
        std::function<quint32(ChatMsgPtr &target)> end;
        bool isVisible;
    } cases[] = {
        {"a hide's answer under the delivered send's sequence",
         [&](ChatMsgPtr &target) {
             target = sendText(group);
             return lastSequenceOf<ChatInGroup>(server());
         },
         false},
        {"a show's answer under the answered hide's sequence",
         [&](ChatMsgPtr &target) {
             target = sendText(group);
             engine->showHideChatMsg(target);
             settle();
             return lastSequenceOf<ChatHideShow>(server());
         },
         true},
    };
    for (const auto &c : cases) {
        // Echoed is left out, since from such a server a sequence does name its request.
        for (const Judged judged : {Judged::Unknown, Judged::Own}) {
            SCOPED_TRACE(std::string(c.name) + (judged == Judged::Own ? ", own numbers known" : ""));
            restart();
            server().restore();
            ChatMsgPtr target;
            const quint32 ended = c.end(target);
            // Set only after the case has made its requests, because the answers to those could
            // change it.
            IxoChatEngine::serverSequences() = judged;
            SignalLog hidden(engine, &ChatEngine::shieldingChatMsg);
            SignalLog shown(engine, &ChatEngine::recoverChatMsg);
            server().staySilent<ChatHideShow>();
            // A false hides and a true shows, so the second case brings back what its first step
            // has hidden.
            engine->showHideChatMsg(target, c.isVisible);
            settle();
            // By its chat sequence the answer belongs to the message of the request just made, but
            // it bears the number of the one that has ended.
            acknowledgeLast<ChatHideShow>(server(), 9001)(ended);
            settle();
            EXPECT_EQ(hidden.count(), c.isVisible ? 0 : 1);
            EXPECT_EQ(shown.count(), c.isVisible ? 1 : 0);
            EXPECT_EQ(stored(group, target->localID())->isDeleted(), !c.isVisible);

            // It waits no more: a pin's answer is the pin's.
            SignalLog pinned(engine, &ChatEngine::messageToTopChatMsg);
            server().restore();
            engine->setMessageToTop(target);
            settle();
            EXPECT_EQ(pinned.count(), 1);
            // Still one in all: the pin's answer hasn't ended the hide or show a second time.
            EXPECT_EQ(hidden.count() + shown.count(), 1);
        }
    }
}

/// Once an answer shows that the server numbers its answers itself, an own number that happens to be that of
/// a waiting request about the same message does not make it look echoing again.
TEST_F(Operations, AServerSeenToNumberItsAnswersIsNeverTakenToEchoAgain)
{
    using Sequence = Sandbox::ChatServer::AnswerSequence;
    using Judged = IxoChatEngine::ServerSequences;
    IxoChatEngine::serverSequences() = Judged::Unknown;
    // Requests that no acknowledgement answers put the engine's numbers ahead of the server's.
    for (int i = 0; i < 5; ++i)
        static_cast<void>(ChatHideShow(0, 0, 0, HideShowOperation::Hide, {}, 0, 0, nullptr).GetSequence());
    server().answerWith(Sequence::Own);
    sendText(group);
    ASSERT_EQ(IxoChatEngine::serverSequences().load(), Judged::Own);

    server().staySilent<ChatInGroup>();
    const ChatMsgPtr sending = sendText(group);
    server().restore();
    // This answer is made from the request, so its sequence is that very request's, as if the
    // server's count had just reached it. The send takes it and gets the id 8001, but one match
    // must not turn Own back into Echoed.
    const GroupChatRecvAckResponse coincidence = answerTo<ChatInGroup>(server(), ResponseCode::Success, 8001);
    server().deliver(coincidence);
    settle();
    EXPECT_EQ(stored(group, sending->localID())->msgID(), 8001u);
    EXPECT_EQ(IxoChatEngine::serverSequences().load(), Judged::Own);

    ChatMsgPtr target = addMessage(sampleMessage(group, 4343));
    SignalLog pinned(engine, &ChatEngine::messageToTopChatMsg);
    // Here a wrong judgement would matter: both answers come in the order of the requests, the
    // refusal first, under numbers of the server's own. They must be given out in that order,
    // leaving the message visible and the pin announced once.
    server().delay();
    engine->showHideChatMsg(target);
    server().refuse<ChatHideShow>(ResponseCode::MemberMuted);
    engine->setMessageToTop(target);
    server().answerHeld();
    server().restore();
    settle();
    EXPECT_EQ(pinned.count(), 1);
    EXPECT_FALSE(stored(group, target->localID())->isDeleted());
    server().answerWith(Sequence::Echo);
}

TEST_F(Operations, ANoticePinAnswerNarrowsByItsChatOnlyWhenItNamesOne)
{
    const ClusterID other = Sandbox::Sandbox::addGroup(501);
    const ChatMsgPtr notice = sendText(group);
    SignalLog pinned(engine, &ChatEngine::messageToTopChatMsg);
    const struct
    {
        const char *name;
        quint64 clusterId;
        bool isPinned;
    } cases[] = {
        {"its own chat", group.id(), true},
        {"another chat", other.id(), false},
        {"no chat", 0, true},
    };
    server().staySilent<OperateChatOnTop>();
    for (const auto &[name, clusterId, isPinned] : cases) {
        pinned.clear();
        ChatMsgPtr msg = notice;
        engine->operateNoticeOnTop(msg);
        settle();
        OperateChatOnTop::Response answer;
        answer.clusterId = clusterId;
        answer.setMsgId = notice->msgID();
        server().deliver(answer);
        settle();
        EXPECT_EQ(pinned.count(), isPinned ? 1 : 0) << name;
        // What nothing answered still waits for its answer.
        answer.clusterId = group.id();
        // For the answer that named another chat this turns 0 into 1. In the other two cases the
        // pin has ended, and one more answer must leave the count at 1.
        server().deliver(answer);
        settle();
        EXPECT_EQ(pinned.count(), 1) << name;
    }
}

/// A server that numbers its answers itself, from 1 as the engine numbers its requests, may give an answer
/// the sequence of a request of the engine's about another message. The answer still ends the request of the
/// message that it names, and nothing else.
TEST_F(Operations, AnAnswerUnderTheSequenceOfAnotherMessagesRequestEndsItsOwn)
{
    // Six things that a sequence may name, be they waiting, ended or lost with an earlier engine,
    // are crossed with the four kinds of answer below, which makes 24 rounds.
    const struct
    {
        const char *name;
        /// Asks, about \a other, for what the answer's sequence then names, and returns that sequence.
        std::function<quint32(ChatMsgPtr &other)> ask;
    } named[] = {
        {"a waiting send",
         [&](ChatMsgPtr &other) {
             server().staySilent<ChatInGroup>();
             other = sendText(group);
             // The send stays unanswered; only what the client asks from here on is answered
             // again.
             server().restore();
             return lastSequenceOf<ChatInGroup>(server());
         }},
        {"a delivered send",
         [&](ChatMsgPtr &other) {
             other = sendText(group);
             return lastSequenceOf<ChatInGroup>(server());
         }},
        {"a send of an earlier engine",
         [&](ChatMsgPtr &other) {
             server().staySilent<ChatInGroup>();
             other = sendText(group);
             // The request stays in the server's record, but the engine that made it is gone.
             restart();
             server().restore();
             return lastSequenceOf<ChatInGroup>(server());
         }},
        {"a waiting recall",
         [&](ChatMsgPtr &other) {
             other = sendText(group);
             server().staySilent<CancelChatInGroup>();
             engine->cancelChatMsg(other);
             server().restore();
             return lastSequenceOf<CancelChatInGroup>(server());
         }},
        {"an answered hide",
         [&](ChatMsgPtr &other) {
             other = sendText(group);
             engine->showHideChatMsg(other);
             settle();
             return lastSequenceOf<ChatHideShow>(server());
         }},
        {"a waiting notice pin",
         [&](ChatMsgPtr &other) {
             other = sendText(group);
             server().staySilent<OperateChatOnTop>();
             engine->operateNoticeOnTop(other);
             server().restore();
             return lastSequenceOf<OperateChatOnTop>(server());
         }},
    };

    using Answer = std::function<void(quint32 sequence)>;
    constexpr quint64 answerId = 7001;
    const struct
    {
        const char *name;
        /// Asks for what the answer answers, about \a target, and returns how to answer it.
        std::function<Answer(ChatMsgPtr &target)> ask;
        /// The signal that tells its end.
        const char *done;
    } answered[] = {
        {"send",
         [&](ChatMsgPtr &target) {
             server().staySilent<ChatInGroup>();
             target = sendText(group);
             return acknowledgeLast<ChatInGroup>(server(), answerId);
         },
         "sent"},
        {"recall",
         [&](ChatMsgPtr &target) {
             target = sendText(group);
             server().staySilent<CancelChatInGroup>();
             engine->cancelChatMsg(target);
             return acknowledgeLast<CancelChatInGroup>(server(), answerId);
         },
         "recall"},
        {"hide",
         [&](ChatMsgPtr &target) {
             target = sendText(group);
             server().staySilent<ChatHideShow>();
             engine->showHideChatMsg(target);
             return acknowledgeLast<ChatHideShow>(server(), answerId);
         },
         "hide"},
        {"notice pin",
         [&](ChatMsgPtr &target) -> Answer {
             target = sendText(group);
             server().staySilent<OperateChatOnTop>();
             engine->operateNoticeOnTop(target);
             return [this, msgId = target->msgID()](quint32 sequence) {
                 OperateChatOnTop::Response answer;
                 answer.clusterId = group.id();
                 answer.setMsgId = msgId;
                 answer.sequence = sequence;
                 server().deliver(answer);
             };
         },
         "pin"},
    };

    for (const auto &other : named) {
        for (const auto &own : answered) {
            SCOPED_TRACE(std::string(own.name) + " answered under the sequence of " + other.name);
            restart();
            server().restore();
            ChatMsgPtr otherMsg;
            const quint32 sequence = other.ask(otherMsg);
            ChatMsgPtr target;
            // Asked after the other message's request: a lookup by sequence alone would lead to
            // that one, while the message named in the answer is this one.
            const Answer answer = own.ask(target);
            settle();
            // The other message's state before the answer, to show afterwards that the answer left
            // it alone.
            const ChatMsgPtr otherBefore = stored(group, otherMsg->localID());

            std::map<std::string, std::vector<quint64>> done;
            const auto note = [&done](const char *what) {
                return [&done, what](const ChatMsgPtr &msg) { done[what].push_back(msg->localID()); };
            };
            const QMetaObject::Connection connections[] = {
                QObject::connect(engine, &ChatEngine::msgSendSuccess, note("sent")),
                QObject::connect(engine, &ChatEngine::msgSendFailure, note("failed")),
                QObject::connect(engine, &ChatEngine::undoChatMsg, note("recall")),
                QObject::connect(engine, &ChatEngine::shieldingChatMsg, note("hide")),
                QObject::connect(engine, &ChatEngine::messageToTopChatMsg, note("pin")),
            };
            answer(sequence);
            settle();
            for (const QMetaObject::Connection &connection : connections)
                QObject::disconnect(connection);

            // One signal with one local id: a further entry, whether for the other message or from
            // another connected signal, makes the maps differ.
            const std::map<std::string, std::vector<quint64>> once = {{own.done, {target->localID()}}};
            EXPECT_EQ(done, once);
            const ChatMsgPtr otherNow = stored(group, otherMsg->localID());
            EXPECT_EQ(otherNow->msgID(), otherBefore->msgID());
            EXPECT_EQ(otherNow->sentStatus(), otherBefore->sentStatus());
            EXPECT_EQ(otherNow->isUndone(), otherBefore->isUndone());
            // A send takes its server id from the answer; the operations concern a message that
            // already has one.
            if (own.done == std::string("sent")) {
                EXPECT_EQ(stored(group, target->localID())->msgID(), answerId);
            }
        }
    }
}

/// A pin, which the contacts engine sends, is known only by its message; an answer that names another request
/// is never taken for it.
TEST_F(Operations, APinNeverTakesTheAnswerToAnotherRequest)
{
    const ClusterID other = Sandbox::Sandbox::addGroup(501);
    std::vector<ChatMsgPtr> others;
    // Enough recalls to push one earlier operation past the bound, as the third case needs.
    for (quint64 msgId = 1; msgId <= IxoChatEngine::MessageOperations::bound; ++msgId)
        others.push_back(addMessage(sampleMessage(other, msgId)));

    const struct
    {
        const char *name;
        /// Asks for what the late answer answers, and returns that answer.
        std::function<GroupChatRecvAckResponse(ChatMsgPtr &)> ask;
        bool isUndone;
    } cases[] = {
        {"the send's second answer",
         [&](ChatMsgPtr &) { return answerTo<ChatInGroup>(server(), ResponseCode::Success, 1); }, false},
        {"a recall's second answer",
         [&](ChatMsgPtr &msg) {
             engine->cancelChatMsg(msg);
             settle();
             return answerTo<CancelChatInGroup>(server(), ResponseCode::Success, 1);
         },
         true},
        {"the late success of a recall that was given up",
         [&](ChatMsgPtr &msg) {
             server().staySilent<CancelChatInGroup>();
             engine->cancelChatMsg(msg);
             // The answer has to be built before the other recalls go out, since answerTo() takes
             // the last recorded request.
             const GroupChatRecvAckResponse late =
                 answerTo<CancelChatInGroup>(server(), ResponseCode::Success, 1);
             for (ChatMsgPtr &earlier : others)
                 engine->cancelChatMsg(earlier);
             return late;
         },
         true},
        {"the refusal of an earlier engine's recall",
         [&](ChatMsgPtr &msg) {
             server().staySilent<CancelChatInGroup>();
             engine->cancelChatMsg(msg);
             settle();
             // The server's record survives the restart, so the refusal can still bear the
             // sequence that the earlier engine gave.
             restart();
             return answerTo<CancelChatInGroup>(server(), ResponseCode::MemberMuted, 0);
         },
         false},
    };

    for (const auto &[name, ask, isUndone] : cases) {
        SCOPED_TRACE(name);
        restart();
        server().restore();
        ChatMsgPtr msg = sendText(group);
        GroupChatRecvAckResponse late = ask(msg);
        // Each answer now names an id that the message doesn't have: with a stored id of 5, a 1
        // becomes 106 and a 0 becomes 105. An answer taken by mistake could then show in the row.
        late.msgId += msg->msgID() + 100;
        // The case may have recalled the message or replaced the engine, so the pin starts from
        // the row as it is now.
        msg = stored(group, msg->localID());
        SignalLog pinned(engine, &ChatEngine::messageToTopChatMsg);
        server().staySilent<SetChatOnTop>();
        engine->setMessageToTop(msg);
        settle();

        server().deliver(late);
        settle();
        EXPECT_EQ(pinned.count(), 0);
        const ChatMsgPtr now = stored(group, msg->localID());
        EXPECT_EQ(now->isUndone(), isUndone);
        EXPECT_EQ(now->sentStatus(), SentStatus::Sent);
        EXPECT_EQ(now->msgID(), msg->msgID());

        // The pin still waits for its answer.
        GroupChatRecvAckResponse answer = late;
        // Without a sequence the answer is matched by its message, on which the pin is what still
        // waits.
        answer.sequence = 0;
        answer.chatRspCode = ResponseCode::Success;
        server().deliver(answer);
        settle();
        EXPECT_EQ(pinned.count(), 1);
    }
}

TEST_F(Operations, OperationsOnOneMessageFromTwoThreadsDoNotRefuseEachOther)
{
    constexpr int eachThread = 300;
    ChatMsgPtr msg = sendText(group);
    const LogCapture log;
    const auto ask = [&](bool isHide) {
        // Each thread has a pointer of its own, but both point to the same message.
        ChatMsgPtr own = msg;
        // Hides and shows take turns from i = 0, as do pins and unpins in the other thread, so
        // each thread sends 300 requests of one type, half of them each way.
        for (int i = 0; i < eachThread; ++i) {
            if (isHide)
                engine->showHideChatMsg(own, i % 2 == 1);
            else
                engine->setMessageToTop(own, i % 2 == 0);
        }
    };
    std::thread hiding(ask, true);
    ask(false);
    hiding.join();
    settle();
    EXPECT_EQ(log.count("refused"), 0);
    EXPECT_EQ(server().requests<ChatHideShow>().size(), std::size_t(eachThread));
    EXPECT_EQ(server().requests<SetChatOnTop>().size(), std::size_t(eachThread));
}

/// Past its bound an operation is given up, and as many again are remembered: a late answer to one of those
/// is known for what it is. One beyond both names no request that the engine knows of, and is matched by its
/// message, which it finds delivered.
TEST_F(Operations, LateAnswersToOperationsThatLeftTheirBounds)
{
    constexpr std::size_t bound = IxoChatEngine::MessageOperations::bound;
    const ClusterID other = Sandbox::Sandbox::addGroup(501);
    std::vector<ChatMsgPtr> others;
    // The first half of these pushes the target's operation out of those that wait, the second
    // half out of those remembered as given up.
    for (quint64 msgId = 1; msgId <= 2 * bound; ++msgId)
        others.push_back(addMessage(sampleMessage(other, msgId)));

    const auto recall = [&](ChatMsgPtr &msg, bool isByRequest) {
        engine->cancelChatMsg(msg);
        // Built right away, while the target's recall is still the last one recorded; the returned
        // function delivers it when the test wants it to come late.
        GroupChatRecvAckResponse late = answerTo<CancelChatInGroup>(server(), ResponseCode::Success, 1);
        late.sequence = isByRequest ? late.sequence : 0;
        return [this, late] { server().deliver(late); };
    };
    const auto pin = [&](ChatMsgPtr &msg, bool) {
        engine->setMessageToTop(msg);
        GroupChatRecvAckResponse late = answerTo<SetChatOnTop>(server(), ResponseCode::Success, 1);
        late.sequence = 0;
        return [this, late] { server().deliver(late); };
    };
    const auto noticePin = [&](ChatMsgPtr &msg, bool isByRequest) {
        engine->operateNoticeOnTop(msg);
        OperateChatOnTop::Response late;
        late.clusterId = group.id();
        late.setMsgId = msg->msgID();
        late.sequence = isByRequest ? server().requests<OperateChatOnTop>().back().GetSequence() : 0;
        return [this, late] { server().deliver(late); };
    };
    const struct
    {
        const char *name;
        std::function<std::function<void()>(ChatMsgPtr &, bool)> ask;
        bool isByRequest;
        // The operation on the target counts as the first, so bound more make bound + 1 and give
        // it up, and 2 * bound more make it forgotten too. Then a late success no longer recalls
        // the message, since the engine can't tell what it answers. Pins and notice pins are
        // pushed out by recalls as well: these kinds share the bound.
        std::size_t after;
        const char *logged;
        bool isUndone;
    } cases[] = {
        {"a given-up recall", recall, true, bound, "late answer to a given-up recall carried out", true},
        {"a given-up recall, by its message", recall, false, bound,
         "late answer to a given-up recall carried out", true},
        {"a forgotten recall", recall, true, 2 * bound,
         "answer for a message whose send has ended changes nothing", false},
        {"a given-up pin", pin, false, bound, "late answer to a given-up pin changes nothing", false},
        {"a given-up notice pin", noticePin, true, bound,
         "late answer to a given-up notice pin changes nothing", false},
        {"a given-up notice pin, by its message", noticePin, false, bound,
         "late answer to a given-up notice pin changes nothing", false},
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        server().restore();
        ChatMsgPtr target = sendText(group);
        server().staySilent();
        const std::function<void()> answerLate = c.ask(target, c.isByRequest);
        for (std::size_t i = 0; i < c.after; ++i)
            engine->cancelChatMsg(others[i]);
        settle();

        SignalLog sent(engine, &ChatEngine::msgSendSuccess);
        SignalLog pinned(engine, &ChatEngine::messageToTopChatMsg);
        const LogCapture log;
        answerLate();
        settle();
        EXPECT_EQ(log.count(c.logged), 1);
        EXPECT_EQ(sent.count(), 0);
        EXPECT_EQ(pinned.count(), 0);
        const ChatMsgPtr now = stored(group, target->localID());
        EXPECT_EQ(now->msgID(), target->msgID());
        EXPECT_EQ(now->isUndone(), c.isUndone);
    }
}

/// Operations on one message share its local id; an answer ends the one whose request it answers, also while
/// an earlier one still waits, and a second answer to it ends nothing.
TEST_F(Operations, AnAnswerEndsOnlyTheOperationThatItAnswers)
{
    const Operation *const recall = &operations[0];
    const Operation *const hide = &operations[1];
    const Operation *const show = &operations[2];
    const Operation *const pin = &operations[3];
    // In each pair the first operation is asked and never answered, then the second is asked and
    // answered twice. Hide and show use the same request type, so in the first two pairs message
    // and type agree, and the sequence has to tell whose answer it is.
    const std::pair<const Operation *, const Operation *> cases[] = {
        {show, hide}, {hide, show}, {recall, pin}, {pin, recall}, {hide, recall}, {recall, hide},
    };

    for (const auto &[unanswered, answered] : cases) {
        SCOPED_TRACE(std::string(unanswered->name) + " unanswered, then " + answered->name);
        server().restore();
        ChatMsgPtr msg = sendText(group);
        std::map<std::string, int> done;
        const auto count = [&done](const char *name) { return [&done, name] { ++done[name]; }; };
        const QMetaObject::Connection connections[] = {
            QObject::connect(engine, &ChatEngine::undoChatMsg, count("recall")),
            QObject::connect(engine, &ChatEngine::shieldingChatMsg, count("hide")),
            QObject::connect(engine, &ChatEngine::recoverChatMsg, count("show")),
            QObject::connect(engine, &ChatEngine::messageToTopChatMsg, count("pin")),
        };

        server().staySilent();
        unanswered->ask(*engine, msg);
        settle();
        server().restore();
        answered->ask(*engine, msg);
        settle();
        // The repeat must not fall back on the operation that still waits, though both bear the
        // same local id.
        answered->answerAgain(server());
        settle();

        EXPECT_EQ(done[answered->name], 1);
        EXPECT_EQ(done[unanswered->name], 0);
        for (const QMetaObject::Connection &connection : connections)
            QObject::disconnect(connection);
    }
}

/// A slow answer is known by its request's sequence even where a younger operation of the message waits.
TEST_F(Operations, AnAnswerToItsRequestIsTakenHoweverLateItComes)
{
    ChatMsgPtr msg = sendText(group);
    SignalLog undone(engine, &ChatEngine::undoChatMsg);
    SignalLog pinned(engine, &ChatEngine::messageToTopChatMsg);

    server().delay<CancelChatInGroup>();
    engine->cancelChatMsg(msg);
    settle();
    IxoTime::setOffset(1min);
    // The pin is never answered, so a pin signal could only mean that the recall's answer went to
    // the wrong operation.
    server().staySilent<SetChatOnTop>();
    engine->setMessageToTop(msg);
    settle();
    server().restore();
    settle();

    EXPECT_EQ(undone.count(), 1);
    EXPECT_EQ(pinned.count(), 0);
}

/// A host's copy read before another road stored a note in its message: a recall, hide or show through it
/// stores what the operation changes on top of the note, and the copy learns it too.
TEST_F(Operations, AnOperationThroughAnOlderCopyKeepsWhatWasStoredSince)
{
    const Operation *const recall = &operations[0];
    const Operation *const hide = &operations[1];
    const Operation *const show = &operations[2];
    const struct
    {
        const Operation *operation;
        std::function<bool(const ChatMsg &)> isDone;
    } cases[] = {
        {recall, [](const ChatMsg &msg) { return msg.isUndone(); }},
        {hide, [](const ChatMsg &msg) { return msg.isDeleted(); }},
        {show, [](const ChatMsg &msg) { return !msg.isDeleted(); }},
    };
    for (const auto &[operation, isDone] : cases) {
        SCOPED_TRACE(operation->name);
        const ChatMsgPtr msg = sendText(group);
        if (operation == show) {
            // A show needs something to bring back, so the message is hidden first, through
            // another pointer.
            ChatMsgPtr hidden = stored(group, msg->localID());
            engine->showHideChatMsg(hidden);
            settle();
            ASSERT_TRUE(stored(group, msg->localID())->isDeleted());
        }
        // Three steps make copy stale: the note is stored as false, copy is read, and another
        // pointer to the same message then sets the note to true. Writing copy back as a whole
        // would bring the false back.
        ASSERT_TRUE(engine->updateChatMsgExtra(group, msg->localID(), "IsPlayed", false));
        ChatMsgPtr copy = stored(group, msg->localID());
        ChatMsgPtr other = stored(group, msg->localID());
        ASSERT_TRUE(engine->setIsPlayedStatus(other, true));

        operation->ask(*engine, copy);
        settle();
        const ChatMsgPtr row = stored(group, msg->localID());
        EXPECT_TRUE(isDone(*row));
        EXPECT_TRUE(isDone(*copy));
        EXPECT_TRUE(row->decodeFromExtra("IsPlayed").toBool()) << row->extra().toStdString();
    }
}

TEST_F(Operations, CommandsOfOthersReachTheStore)
{
    const ChatMsgPtr msg = sendText(group);
    // Settles first and reads the row anew for each check, as the engine needs time to take in
    // what was delivered.
    const auto now = [&] {
        settle();
        return stored(group, msg->localID());
    };

    // A recall that comes with a code other than success names the message but must leave it
    // alone.
    CancelChatInGroup::Response refused;
    refused.responseCode = 1;
    refused.clusterId = group.id();
    refused.targetMsgId = msg->msgID();
    server().deliver(refused);
    EXPECT_FALSE(now()->isUndone());

    server().hideOrShow(group, Sandbox::Sandbox::peerUid, msg->msgID(), HideShowOperation::Hide);
    EXPECT_TRUE(now()->isDeleted());
    server().hideOrShow(group, Sandbox::Sandbox::peerUid, msg->msgID(), HideShowOperation::Show);
    EXPECT_FALSE(now()->isDeleted());
    server().recall(group, Sandbox::Sandbox::peerUid, msg->msgID());
    EXPECT_TRUE(now()->isUndone());
    EXPECT_TRUE(engine->findSession(group)->msgIsUndone());
}

TEST_F(Operations, OnlyAnAcceptedMuteIsAnnounced)
{
    SignalLog sent(engine, &ChatEngine::msgSendSuccess);
    SetGroupMemberSilence::Response mute;
    mute.clusterId = group.id();
    // With at most 119 seconds to go the notice says a Duration of 2, so minutes are rounded up:
    // whole minutes alone would give 1. The 7 is the muted member and comes back as TargetUID.
    mute.member = {7, ClusterMemberInfo::MuteSetting, quint32(IxoTime::getSecsSinceEpoch() + 119)};
    mute.responseCode = 1;
    server().deliver(mute);
    mute.responseCode = ResponseCode::Success;
    server().deliver(mute);

    ASSERT_TRUE(sent.waitFor(1));
    // The refused answer came first and must have sent nothing, so one notice went out for two
    // deliveries.
    EXPECT_EQ(server().requests<ChatEmoteInGroup>().size(), 1u);
    EXPECT_EQ(std::get<0>(sent.last())->content(),
              R"({"Duration":2,"IsMute":true,"OperatorUID":"0","TargetUID":"7","Type":1})");
}

TEST_F(Operations, ARecallAsksWithItsTimeLimit)
{
    ChatMsgPtr msg = sendText(group);
    engine->cancelChatMsg(msg);
    // The method is found by its name and argument types at run time, so a rename makes this
    // return false and doesn't fail to compile. The blocking call returns after the method has
    // run, and would never return if made from the engine's own thread.
    ASSERT_TRUE(QMetaObject::invokeMethod(engine, "requestCancelChatMsg", Qt::BlockingQueuedConnection,
                                          Q_ARG(ClusterID, group), Q_ARG(qulonglong, msg->msgID()),
                                          Q_ARG(qulonglong, 7), Q_ARG(uint, 30)));

    const auto recalls = server().requests<CancelChatInGroup>();
    ASSERT_EQ(recalls.size(), 2u);
    // A plain recall carries the message's local id and a limit of 120; the direct request passes
    // on the caller's own 7 and 30.
    for (const auto &[recall, sequence, timeLimit] :
         {std::tuple{recalls[0], msg->localID(), 120u}, std::tuple{recalls[1], quint64(7), 30u}}) {
        EXPECT_EQ(recall.clusterId, group.id());
        EXPECT_EQ(recall.targetMsgId, msg->msgID());
        EXPECT_EQ(recall.chatSequence, sequence);
        EXPECT_EQ(recall.timeLimit, timeLimit);
    }
}

TEST_F(Operations, OnlyAnUnpinClearsTheContactsEnginesPin)
{
    const ChatMsgPtr msg = sendText(group);
    const auto pinnedId = [this] {
        quint64 msgId = 0;
        quint64 operatorUid = 0;
        bool isShown = false;
        ContactsEngine::instance()->getTopMessage(group, msgId, operatorUid, isShown);
        return msgId;
    };
    SignalLog pinned(engine, &ChatEngine::messageToTopChatMsg);
    ContactsEngine::instance()->setTopMessage(group, msg->msgID());

    // The pin comes first: its answer must leave the contacts engine's record as it was, and only
    // the unpin after it may bring the id to 0.
    for (const bool isTop : {true, false}) {
        engine->setMessageToTop(msg, isTop);
        settle();
        ASSERT_EQ(std::get<1>(pinned.last()), isTop);
        EXPECT_EQ(pinnedId(), isTop ? msg->msgID() : 0u);
    }
}

TEST_F(Operations, RefusedModerationChangesNothing)
{
    const ChatMsgPtr msg = sendText(group);
    const auto tipOf = [this](quint64 msgId) {
        ChatMsgPtr tip;
        engine->getChatMsgByMsgID(group, msgId, tip);
        return tip;
    };

    SetGroupGlobalSetting::Response mute;
    mute.clusterId = group.id();
    mute.globalMemberSettings = ClusterInfo::MuteSetting;
    mute.operation = 1;
    SensitiveChatHideShow::Response hide;
    hide.clusterId = group.id();
    // The hide's own message would be stored one id above the message that it hides; whether that
    // row exists shows if the command was taken.
    hide.msgId = msg->msgID() + 1;
    hide.targetMsgId = msg->msgID();
    hide.operation = HideShowOperation::Hide;

    // The refused round runs first and must leave no trace: 0 notices, a visible message and no
    // tip. The same two responses then bring all three about once their code is success.
    for (const quint32 code : {quint32(1), ResponseCode::Success}) {
        mute.responseCode = hide.responseCode = code;
        server().deliver(mute);
        server().deliver(hide);
        settle();
        settle();
        const bool isAccepted = code == ResponseCode::Success;
        EXPECT_EQ(server().requests<ChatEmoteInGroup>().size(), isAccepted ? 1u : 0u);
        EXPECT_EQ(stored(group, msg->localID())->isDeleted(), isAccepted);
        EXPECT_EQ(tipOf(hide.msgId) != nullptr, isAccepted);
    }
    // A mute of the whole group names no target and no duration, and its Type is 0. The text is
    // JSON within JSON: msgContent is itself a string.
    const QByteArray json = QByteArray::fromStdString(server().requests<ChatEmoteInGroup>().at(0).json);
    EXPECT_EQ(QJsonDocument::fromJson(json)["msgContent"].toString(),
              R"({"IsMute":true,"OperatorUID":"0","Type":0})");
}

TEST_F(Operations, ARefusedNoticePinIsForgotten)
{
    SignalLog pinned(engine, &ChatEngine::messageToTopChatMsg);
    server().refuse<OperateChatOnTop>(1);
    engine->sentRichTextChatMsg(ChatMsgType::Notice, group, 9, "Title", "Bring a ruler", 1, 0, 30, 0);
    // The test never asks for the pin itself; sending a notice with these arguments makes the
    // engine ask for it, possibly after the call has returned.
    ASSERT_TRUE(waitUntil([&] { return !server().requests<OperateChatOnTop>().empty(); }));
    settle();

    OperateChatOnTop::Response late;
    late.clusterId = group.id();
    // The late answer names the very notice whose pin was refused. It must find nothing that waits
    // for it.
    late.setMsgId = server().requests<OperateChatOnTop>().at(0).setMsgId;
    server().deliver(late);
    settle();
    EXPECT_EQ(pinned.count(), 0);
}

TEST_F(Operations, AReceiverMayActFromInsideAnAnswer)
{
    ChatMsgPtr msg = sendText(group);
    SignalLog hidden(engine, &ChatEngine::shieldingChatMsg);
    // Direct connections run the receivers while the engine is still handling an answer. The
    // recall's answer asks for a pin, and the pin's answer for a hide; an engine that kept a lock
    // through its signals could hang here.
    QObject::connect(
        engine, &ChatEngine::messageToTopChatMsg, engine,
        [&](ChatMsgPtr pinnedMsg) { engine->showHideChatMsg(pinnedMsg); }, Qt::DirectConnection);
    QObject::connect(
        engine, &ChatEngine::undoChatMsg, engine,
        [&](ChatMsgPtr recalled) { engine->setMessageToTop(recalled); }, Qt::DirectConnection);
    engine->cancelChatMsg(msg);
    ASSERT_TRUE(hidden.waitFor(1));
}

TEST_F(Operations, ReadingElsewhereClearsTheMentionForGood)
{
    const ChatMsgPtr mention = sampleMessage(group, 4);
    mention->setIsMentionMe(true);
    addMessage(mention);

    GroupUserCfgChangedInform inform;
    inform.clusterId = group.id();
    // The cursor reaches the mention's own id, so the message counts as read. The restart then
    // shows that the cleared mention was stored and not just dropped from memory.
    inform.userConfig.readCursor = 4;
    server().deliver(inform);
    settle();
    restart();
    EXPECT_EQ(engine->getUnreadCount(group), 0);
    EXPECT_FALSE(engine->findSession(group)->isMentionMe());
}

class Forward : public OutgoingTest
{
protected:
    // GoogleTest constructs the fixture before it calls SetUp(), so these hold from the start. An
    // hour for each answer keeps the watchdog out: where a test leaves it so, forwarding moves on
    // because answers come.
    Forward()
    {
        auto &times = IxoChatEngine::intervals();
        times.forwardMessagePause = times.forwardTargetPause = 0ms;
        times.forwardAckWait = times.forwardAckLife = 1h;
        times.forwardTick = 1ms;
    }
};

TEST_F(Forward, KeepsTheOrderAndTheBatchIdWithoutTheWatchdog)
{
    const ClusterID second = Sandbox::Sandbox::addGroup(501);
    const ClusterID left = Sandbox::Sandbox::addGroup(502);
    leave(left);
    const ChatMsgPtr event = sampleMessage(group, 3);
    event->setType(ChatMsgType::Event);
    const ChatMsgPtr voice = sampleMessage(group, 4);
    voice->setType(ChatMsgType::Voice);
    const ChatMsgPtr text = sampleMessage(group, 1);

    SignalLog sent(engine, &ChatEngine::msgSendSuccess);
    SignalLog tracked(IxoTrack::instance(), &IxoTrack::tracked);
    engine->batchForward({group, left, second}, {text, nullptr, event, voice});
    // Of four messages the null and the event are dropped, and of three chats the one that was
    // left, which makes 2 times 2 copies. They come chat by chat: text and voice to the first,
    // then text and voice to the second.
    ASSERT_TRUE(tracked.waitFor(4));

    for (int i = 0; i < 4; ++i) {
        const ChatMsgPtr copy = std::get<0>(sent.at(i));
        EXPECT_EQ(copy->clusterID(), i < 2 ? group : second);
        EXPECT_EQ(copy->content(), i % 2 == 0 ? text->content() : "ID_MeetingChatList_Voice");
        EXPECT_FALSE(std::get<1>(tracked.at(i)).value("multiselect_id").toString().isEmpty());
    }
}

TEST_F(Forward, StandsInForWhatCannotBeSentAsItIs)
{
    const ChatMsgPtr image = sampleMessage(group, 1);
    image->setType(ChatMsgType::Image);
    image->setContent(R"({"fileId":"gone"})");
    const ChatMsgPtr lesson = sampleMessage(group, 2);
    lesson->setType(ChatMsgType::MicroLesson);
    lesson->setExtra(R"({"uuid":"gone"})");
    const ChatMsgPtr blocked = sampleMessage(group, 3);
    blocked->shielding(Sandbox::Sandbox::peerUid, 0, {});

    SignalLog sent(engine, &ChatEngine::msgSendSuccess);
    engine->batchForward({group}, {image, lesson, blocked});
    // Three messages give two sends. The image, whose file can't be had, gives none; the lesson
    // goes first, as an emote without data, and the blocked message follows as a text that stands
    // for it.
    ASSERT_TRUE(sent.waitFor(2));

    const auto emotes = server().requests<ChatEmoteInGroup>();
    ASSERT_EQ(emotes.size(), 1u);
    EXPECT_EQ(emotes[0].type, quint16(ChatMsgType::MicroLesson));
    EXPECT_TRUE(emotes[0].data.isEmpty());
    EXPECT_EQ(std::get<0>(sent.at(1))->content(), "[ID_MsgReply_MsgBlocked]");
}

TEST_F(Forward, GoesOnWhenTheServerIsSilent)
{
    ChatEngine::release();
    // Changed while no engine runs. The fixture's hour has to go, as this wait is what moves the
    // forwarding on when no answer comes.
    IxoChatEngine::intervals().forwardAckWait = 1ms;
    restart();
    server().staySilent();
    engine->batchForward({group}, {sampleMessage(group, 1), sampleMessage(group, 2)});
    EXPECT_TRUE(waitUntil([&] { return server().requests<ChatInGroup>().size() == 2; }));
}

TEST_F(Forward, ReleaseInTheMiddleOfTrafficIsClean)
{
    for (int round = 0; round < 5; ++round) {
        SignalLog sent(engine, &ChatEngine::msgSendSuccess);
        engine->batchForward({group}, std::vector<ChatMsgPtr>(10'000, sampleMessage(group, 1)));
        engine->batchForward({group}, {sampleMessage(group, 2)});
        // Waits until forwarding is under way, so that the restart falls in the middle of it, with
        // received messages, sends and a translation on top.
        ASSERT_TRUE(sent.waitFor(3));
        for (int i = 0; i < 20; ++i) {
            server().say(group, Sandbox::Sandbox::peerUid, "hello");
            engine->sentTextChatMsg(group, "hello");
        }
        engine->translateMessage(sampleMessage(group, 1), "hello", "en", "zh");
        restart();
        // Fewer than a full batch were sent, which proves that the engine was released before the
        // work was done.
        EXPECT_LT(sent.count(), 10'000);
    }
}
