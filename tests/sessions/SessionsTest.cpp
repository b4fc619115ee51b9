/*
 * Checks how the engine keeps, counts, announces and fetches chat sessions. Tests put data in
 * through addMessage or receiveSnapshot, act on the engine, and compare its getters, the recorded
 * server requests and the signals caught by SignalLog. A SignalLog is created after the
 * preparation whose signals must not count. Work that runs asynchronously is awaited with waitFor
 * or settle before the results are read. Where a result must be persistent, the test calls
 * restart() and asks the engine again.
 */
#include "async/Post.h"
#include "harness/EngineTest.h"
#include "harness/LogCapture.h"
#include "platform/core/CoreEngine.h"
#include "platform/serverproxy/Connection.h"
#include "platform/serverproxy/CourseMessages.h"
#include "platform/serverproxy/GroupChatRequests.h"
#include "sessions/ClassQueries.h"
#include "sessions/LatestMessageQueue.h"
#include "store/ReportRules.h"

#include <QScopeGuard>
#include <QSemaphore>

using namespace IxoChatEngine;
using namespace Testing;

namespace {

class SessionsTest : public EngineTest
{
protected:
    // Keeps the engine's own order, which lets tests address sessions by position.
    Sessions listed() const
    {
        Sessions sessions;
        engine->getSessions(sessions);
        return sessions;
    }

    // The type has to be set before addMessage, so that the message already arrives as a report.
    ChatMsgPtr addReport(const ClusterID &id, quint64 msgID, ChatMsgType type) const
    {
        const ChatMsgPtr report = sampleMessage(id, msgID);
        report->setType(type);
        return addMessage(report);
    }
};

TEST_F(SessionsTest, OpeningShowsAHiddenSessionAndItsPin)
{
    addMessage(sampleMessage(group, 1));
    addMessage(sampleMessage(group, 2));
    // Hides in the store directly, so the read cursor and the open chat are not touched as they
    // are by the engine's hideSession.
    store().hideSession(group);
    ContactsEngine::instance()->setTopMessage(group, 1);
    SignalLog added(engine, &ChatEngine::addSessions);
    SignalLog unstuck(engine, &ChatEngine::hideStickMessage);
    SignalLog stuck(engine, &ChatEngine::stickMessage);

    // The first argument is the chat being opened and the second the one being left, as the call
    // with swapped arguments below shows.
    engine->chatWith(group, {});
    EXPECT_EQ(added.count(), 1);
    ASSERT_EQ(stuck.count(), 1);
    EXPECT_EQ(std::get<0>(stuck.last())->msgID(), 1U);

    // The session is visible again and its pin is closed, so the second opening adds neither an
    // addSessions nor a stickMessage. The two hideStickMessage signals are the total since the log
    // was created, not the number caused by this opening.
    ContactsEngine::instance()->closeTopMessage(group, 1);
    engine->floatChatWith(group);
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(stuck.count(), 1);
    EXPECT_EQ(unstuck.count(), 2);

    // Leaving the main chat keeps the floating one open. A block is taken only by an open chat, so
    // setBlocking has no effect here while setFloatChatBlocking does.
    engine->chatWith({}, group);
    engine->setBlocking(group, true);
    engine->setFloatChatBlocking(group, true);
    EXPECT_FALSE(engine->isChatWith(group) || engine->isBlocking(group));
    EXPECT_TRUE(engine->isFloatChatWith(group) && engine->isFloatChatBlocking(group));
}

TEST_F(SessionsTest, ReportsAreListedAsTheViewerMaySeeThem)
{
    const ClusterID taught = Sandbox::Sandbox::addGroup(501, {}, LessonIdentity::Teacher);
    const ClusterID personal = Sandbox::Sandbox::addGroup(502);
    // The two lesson reports differ only in their cluster: taught was added with the teacher
    // identity. One is listed as a report, the other with a type that is no report and nothing
    // unread.
    addReport(group, 2, ChatMsgType::LessonReport);
    addReport(taught, 2, ChatMsgType::LessonReport);
    addMessage(sampleMessage(personal, 1));
    addReport(personal, 2, ChatMsgType::OwnReport);

    const Sessions sessions = listed();
    ASSERT_EQ(sessions.size(), 3U);
    EXPECT_EQ(sessions[0]->msgType(), ChatMsgType::LessonReport);
    EXPECT_EQ(sessions[1]->unreadCount(), 0U);
    EXPECT_FALSE(isReportType(sessions[1]->msgType()));
    // Only the personal group has a message 1. Its own report, message 2, is passed over in the
    // list, which falls back to message 1 and counts that one as unread.
    EXPECT_EQ(sessions[2]->msgID(), 1U);
    EXPECT_EQ(sessions[2]->unreadCount(), 1U);
    // The fallback exists only in the list: findSession still returns the session with the report
    // as its preview.
    EXPECT_EQ(engine->findSession(personal)->msgType(), ChatMsgType::OwnReport);

    std::vector<ChatMsgPtr> page;
    ASSERT_TRUE(engine->queryChatMsgs(personal, page, 10, 0));
    // The query hands out the stored OwnReport under another type, so a reader of the page can
    // tell that it is not to be shown.
    EXPECT_EQ(page.back()->type(), ChatMsgType::HiddenOwnReport);
}

TEST_F(SessionsTest, TotalSkipsHiddenAndMutedSessions)
{
    const ClusterID muted = Sandbox::Sandbox::addGroup(501);
    const ClusterID hidden = Sandbox::Sandbox::addGroup(502);
    ContactsEngine::instance()->getClusterInfo(muted)->userConfig()->setMsgFlags(ClusterUserConfig::MsgFree);
    const SessionPtr hiddenSession = sampleSession(hidden, 1, 4);
    hiddenSession->setIsVisible(false);
    // The counts 1, 2, 4 and 8 are powers of two, so a total tells which sessions went into it: 9
    // is 1 + 8. Group 999 was never added to the sandbox and still counts.
    receiveSnapshot({sampleSession(group, 1, 1), sampleSession(muted, 1, 2), hiddenSession,
                     sampleSession({999, ClusterType::Group}, 1, 8)});
    EXPECT_EQ(engine->getAllUnreadCount(), 9);

    SignalLog updated(engine, &ChatEngine::updateSessions);
    engine->updateUnreadCount(group, 0);
    // Setting the count that is already there must not announce the session a second time.
    engine->updateUnreadCount(group, 0);
    EXPECT_EQ(updated.count(), 1);
}

TEST_F(SessionsTest, TotalThatNoIntCanHoldSaysTheMostItCan)
{
    constexpr uint most = std::numeric_limits<int>::max();
    // Unread counts are unsigned, so a single session can already hold more than the int that the
    // getters return.
    constexpr uint beyond = std::numeric_limits<uint>::max();
    const ClusterID other = Sandbox::Sandbox::addGroup(501);
    receiveSnapshot({sampleSession(group, 1, 0), sampleSession(other, 1, 0)});

    struct Case
    {
        uint first;
        uint second;
        int total;
    };
    // The cases share one engine and replace each other's counts. 2147483646 + 1 just fits an int,
    // one more has to be capped, and twice 4294967295 would wrap around even in a uint. The
    // closing zeros show that a capped total comes down again.
    for (const Case &c :
         {Case{5, 4, 9}, Case{most, 0, int(most)}, Case{most - 1, 1, int(most)}, Case{most, 1, int(most)},
          Case{beyond, 0, int(most)}, Case{beyond, beyond, int(most)}, Case{0, 0, 0}}) {
        engine->updateUnreadCount(group, c.first);
        engine->updateUnreadCount(other, c.second);
        EXPECT_EQ(engine->getAllUnreadCount(), c.total) << c.first << " + " << c.second;
        EXPECT_EQ(engine->getUnreadCount(group), int(qMin(c.first, most))) << c.first;
    }
}

TEST_F(SessionsTest, ReadCursorMovesForwardUpToTheLastMessage)
{
    addMessage(sampleMessage(group, 10));
    // 50 lies beyond the last message and is cut to 10. The following 9 is behind that cursor and
    // is dropped, so the server gets a single request, with 10.
    engine->updateSvrIndex(group, 50);
    engine->updateSvrIndex(group, 9);

    const auto sent = sandbox.server().requests<SetGroupMsgPersonalReadCursor>();
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].readCursor, 10U);
    restart();
    EXPECT_EQ(engine->findSession(group)->svrIndex(), 10U);
}

TEST_F(SessionsTest, HidingClosesTheChatAndMarksItRead)
{
    addMessage(sampleMessage(group, 10));
    engine->chatWith(group, {});
    SignalLog deleted(engine, &ChatEngine::deleteSessions);

    engine->hideSession(group);
    // The hide finishes asynchronously, so the chat's state is checked only after deleteSessions
    // has arrived.
    ASSERT_TRUE(deleted.waitFor());
    EXPECT_FALSE(engine->isChatWith(group));
    restart();
    // A hidden session leaves the list but not the store: findSession still returns it, with its
    // cursor at the last message.
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(engine->findSession(group)->svrIndex(), 10U);
}

TEST_F(SessionsTest, MessageDuringAHideStaysUnreadAndListed)
{
    addMessage(sampleMessage(group, 10));
    SignalLog deleted(engine, &ChatEngine::deleteSessions);
    {
        // The contacts engine's answer has to wait until the message is in.
        const auto gate = std::make_shared<QSemaphore>();
        // Releases at the end of the block, also when it is left early. Otherwise the contacts
        // engine would wait in acquire() forever.
        const auto open = qScopeGuard([&] { gate->release(); });
        ixo_async::post(ContactsEngine::instance(), [gate] { gate->acquire(); });
        // Whatever the hide asks of the contacts engine queues up behind the gate, so message 11
        // is in before the answer.
        engine->hideSession(group);
        addMessage(sampleMessage(group, 11));
    }
    settle();

    // The late message cancels the hide: nothing is announced as deleted, the cursor stays at 0
    // and the session remains visible. Only one of the two messages still counts as unread.
    EXPECT_EQ(deleted.count(), 0);
    EXPECT_EQ(engine->getUnreadCount(group), 1);
    EXPECT_EQ(engine->findSession(group)->svrIndex(), 0U);
    EXPECT_TRUE(ContactsEngine::instance()->getClusterInfo(group)->userConfig()->isVisible());
}

TEST_F(SessionsTest, AHostMayFinishAHideAndRemoveClustersByName)
{
    addMessage(sampleMessage(group, 3));
    SignalLog deleted(engine, &ChatEngine::deleteSessions);
    // invokeMethod finds the slot by its name and argument type at run time and returns false if
    // none matches, so renaming a slot or changing its parameter fails here and not in the
    // compiler. The direct connection runs the slot before the call returns, so no settle is
    // needed.
    const auto invoke = [&](const char *slot, auto argument) {
        return QMetaObject::invokeMethod(engine, slot, Qt::DirectConnection, argument);
    };

    // The session is still visible in the store, so there is no hide to finish. Once the store has
    // it hidden, the same call announces the deletion and moves the cursor to message 3.
    ASSERT_TRUE(invoke("processHideSession", Q_ARG(IxoEngine::ClusterID, group)));
    EXPECT_EQ(deleted.count(), 0);
    store().hideSession(group);
    ASSERT_TRUE(invoke("processHideSession", Q_ARG(IxoEngine::ClusterID, group)));
    EXPECT_EQ(deleted.count(), 1);
    EXPECT_EQ(engine->findSession(group)->svrIndex(), 3U);

    // The list also names a cluster that has no session here; the signal still comes once for the
    // call. Unlike a hide, a removal leaves nothing for findSession after the restart.
    const std::vector<ClusterID> removed{group, {501, ClusterType::Group}};
    ASSERT_TRUE(invoke("onDelCluster", Q_ARG(std::vector<IxoEngine::ClusterID>, removed)));
    EXPECT_EQ(deleted.count(), 2);
    restart();
    EXPECT_FALSE(engine->findSession(group));
}

TEST_F(SessionsTest, MentionsComeFromTheServerOncePerRequest)
{
    const auto asked = [&] { return sandbox.server().requests<GetGroupATMsgIDList>().size(); };
    engine->requestMentions(group, 0);
    settle();

    SignalLog answered(engine, &ChatEngine::responseMentions);
    engine->requestMentions(group, 0);
    // Checked without settle: the repeated request is answered at once from what the first one
    // brought, and the server is not asked again.
    EXPECT_GE(answered.count(), 1);
    EXPECT_EQ(asked(), 1U);

    // After request() the kept answer no longer serves, so the same call goes to the server a
    // second time.
    engine->request();
    engine->requestMentions(group, 0);
    EXPECT_EQ(asked(), 2U);
}

TEST_F(SessionsTest, DeletingThePreviewLowersTheCountBeforeItIsAnnounced)
{
    const ChatMsgPtr first = addMessage(sampleMessage(group, 1));
    addMessage(sampleMessage(group, 2));
    const ChatMsgPtr last = addMessage(sampleMessage(group, 3));
    std::vector<uint> announced;
    QObject view;
    QObject::connect(
        engine, &ChatEngine::updateSessions, &view,
        [&](const Sessions &sessions) { announced.push_back(sessions[0]->unreadCount()); },
        Qt::DirectConnection);
    SignalLog deleted(engine, &ChatEngine::deleteChatMsg);

    // Message 1 is not the preview, so its deletion announces no session. Deleting message 3 makes
    // message 2 the preview and announces the count of 2, down from 3.
    engine->deleteMessage(first);
    engine->deleteMessage(last);
    EXPECT_EQ(announced, std::vector<uint>{2});
    EXPECT_EQ(deleted.count(), 2);

    restart();
    EXPECT_EQ(engine->findSession(group)->msgID(), 2U);
    EXPECT_EQ(engine->getUnreadCount(group), 2);

    ChatMsgPtr left;
    EXPECT_TRUE(engine->clearAllChatMessage());
    EXPECT_FALSE(engine->getLastChatMsg(group, left));
    EXPECT_EQ(engine->getAllUnreadCount(), 0);
}

TEST_F(SessionsTest, OnlyRequestedClassListsAreAnnounced)
{
    // Without a transport no server answers, so the responses delivered by hand are the only ones.
    ServerProxy::Connection::instance().setTransport(nullptr);
    SignalLog received(engine, &ChatEngine::receiveCourseClass);
    GetCourseClassList::Response response;
    response.courseId = 3;
    response.schoolId = 4;
    // Apart from its ID and name, class 2 differs from class 1 only in the fourth value, and that
    // is enough to leave it out of the announced list.
    response.classes = {{1, "kept", 4, 0, 0}, {2, "unlisted", 4, 1, 0}, {3, "deleted", 1, 2, 255}};

    engine->requestCourseClass(3, 4);
    ServerProxy::Connection::instance().deliver(response);
    // The first delivery uses up the request, so the same response is now unrequested and ignored.
    ServerProxy::Connection::instance().deliver(response);
    settle();

    ASSERT_EQ(received.count(), 1);
    const QList<QPair<ContactsID, QString>> expected{{ContactsID(1, 0, ContactsType::CourseClass), "kept"}};
    EXPECT_EQ(std::get<0>(received.last()), expected);
}

TEST_F(SessionsTest, UnansweredClassListRequestsWaitUpToABoundThatTheOldestLeave)
{
    ServerProxy::Connection::instance().setTransport(nullptr);
    SignalLog received(engine, &ChatEngine::receiveCourseClass);
    const LogCapture log;
    constexpr quint64 school = 4;
    // Two requests more than the bound push out courses 1 and 2, yet the log reports the full
    // bound only once. Of the three answers below only the one for course 3 is still awaited.
    for (quint64 course = 1; course <= ClassQueries::requestBound + 2; ++course)
        engine->requestCourseClass(course, school);
    EXPECT_EQ(log.count("course class requests that await their answer are at their bound"), 1);

    for (quint64 course = 1; course <= 3; ++course) {
        GetCourseClassList::Response response;
        response.courseId = course;
        response.schoolId = school;
        ServerProxy::Connection::instance().deliver(response);
    }
    settle();
    EXPECT_EQ(received.count(), 1);
}

TEST_F(SessionsTest, EvaluationsAreKeptOnePerMessageAndSurviveARestart)
{
    const ClusterID robot(600, ClusterType::Assistant);
    // The getter changes info only if it finds an evaluation, so the -1 put in beforehand survives
    // when there is none.
    const auto evaluationOf = [&](const ClusterID &id, quint64 msgID) {
        constexpr int untouched = -1;
        auto info = std::make_shared<AssistantEvaluateInfo>(id, msgID, untouched);
        engine->getClusterAssistantEvaInfo(id, msgID, info);
        return info->getEvaluation();
    };
    const auto evaluate = [&](const ClusterID &id, quint64 msgID, int evaluation) {
        engine->updateClusterAssistantEvaInfo(std::make_shared<AssistantEvaluateInfo>(id, msgID, evaluation));
    };

    EXPECT_EQ(evaluationOf(robot, 1), -1);
    engine->updateClusterAssistantEvaInfo(nullptr);
    // The second evaluation of message 1 replaces the first. The group's evaluation of its own
    // message 1 stays separate, as cluster and message ID together form the key.
    evaluate(robot, 1, 1);
    evaluate(robot, 1, 2);
    evaluate(robot, 3, 3);
    evaluate(group, 1, 4);
    EXPECT_EQ(evaluationOf(robot, 1), 2);
    EXPECT_EQ(evaluationOf(robot, 2), -1);

    restart();
    EXPECT_EQ(evaluationOf(robot, 1), 2);
    EXPECT_EQ(evaluationOf(robot, 3), 3);
    EXPECT_EQ(evaluationOf(group, 1), 4);
    EXPECT_EQ(evaluationOf(group, 3), -1);
}

TEST_F(SessionsTest, LatestMessagesAreFetchedFiveAtATimeAndNeverTwiceAtOnce)
{
    QList<SessionPtr> unknown;
    for (quint64 id = 1; id <= 7; ++id) {
        unknown.append(sampleSession({id, ClusterType::Group}, 100));
        unknown.last()->setMsgType(ChatMsgType::Unknown);
    }
    // This session's type is not set to Unknown, so it must not show up among the fetched IDs.
    unknown.append(sampleSession(group, 100));
    receiveSnapshot({unknown.begin(), unknown.end()});

    // Keeps the timer from firing on its own, so the queue works only when tick() lets it.
    intervals().latestMessageTick = std::chrono::hours(1);
    std::vector<quint64> fetched;
    std::map<quint64, ixo_async::Promise<void>> answers;
    LatestMessageQueue queue(nullptr, store(), [&](const ClusterID &id, const std::vector<quint64> &) {
        fetched.push_back(id.id());
        // Stores a new, open promise for the ID. Until the test fulfils it, the queue regards that
        // fetch as running.
        return (answers[id.id()] = {}).getFuture();
    });
    // Lets the timer fire exactly once and returns the IDs fetched by it. The interval goes back
    // to an hour within the timeout itself, since a timer at 0 could fire again while waitFor
    // still runs the event loop.
    const auto tick = [&] {
        auto *timer = queue.findChild<QTimer *>();
        EXPECT_TRUE(timer->isActive());
        timer->start(0);
        const SignalLog ticked(timer, &QTimer::timeout);
        QObject once;
        QObject::connect(timer, &QTimer::timeout, &once,
                         [timer] { timer->setInterval(std::chrono::hours(1)); });
        EXPECT_TRUE(ticked.waitFor());
        return std::exchange(fetched, {});
    };
    using Ids = std::vector<quint64>;

    queue.enqueueLatestChatMsgRequests(unknown);
    CoreEngine::instance()->setBusy(true);
    // A busy engine postpones the fetch without losing the queue.
    EXPECT_EQ(tick(), Ids());
    CoreEngine::instance()->setBusy(false);
    // The sessions queued last go first, five per tick, which leaves 2 and 1 waiting.
    EXPECT_EQ(tick(), (Ids{7, 6, 5, 4, 3}));

    // Queues IDs 1 and 7 again. 1 moves ahead of 2, while 7 is held back because its first fetch
    // is still open. The five open fetches do not stop two more, so five limits a tick and not the
    // number running.
    queue.enqueueLatestChatMsgRequests({unknown[0], unknown[6]});
    EXPECT_EQ(tick(), (Ids{1, 2}));
    // With its answer in, 7 may be fetched again, and the next tick does so: it had stayed in the
    // queue.
    answers[7].setValue();
    EXPECT_EQ(tick(), Ids{7});
}

} // namespace
