/*
 * Creates each singleton from a plain std::thread that has ended before the object is used, and
 * then checks that work depending on timers and event loops still happens. The chat engines must
 * time out unanswered sends, and the list worker and the managers must live on their own named
 * threads. The fixture shortens the intervals, and on the way out releases every singleton before
 * it looks for Qt warnings.
 */
#include "IxoChatEngine/ChatEngine.h"
#include "IxoChatEngine/ChatInClassEngine.h"
#include "IxoChatEngine/ChatListDataWorker.h"
#include "IxoChatEngine/ExamManager.h"
#include "IxoChatEngine/HomeworkManager.h"
#include "IxoChatEngine/TaskSyncManager.h"
#include "harness/LogCapture.h"
#include "harness/Printers.h"
#include "harness/Samples.h"
#include "harness/SignalLog.h"
#include "harness/Wait.h"
#include "platform/base/IxoTime.h"
#include "platform/serverproxy/GroupChatRequests.h"
#include "sandbox/Sandbox.h"
#include "sandbox/chat/LiveClasses.h"
#include "support/Intervals.h"

#include <gmock/gmock.h>

#include <QPointer>

#include <thread>

using namespace IxoEngine;
using namespace Testing;
using namespace std::chrono_literals;

namespace {

constexpr ContactsInClassID lesson(7, 0, 77, 500);

/// Each singleton as a host meets it first: from a thread of its own pool, which Qt did not start.
class ForeignThread : public testing::Test
{
protected:
    // The short periods keep the waits brief. The send timeout is left alone, so the tests reach
    // it by moving the clock.
    ForeignThread()
    {
        auto &times = IxoChatEngine::intervals();
        times.sweep = times.forwardTick = 5ms;
        times.forwardAckWait = 1ms;
        times.forwardMessagePause = times.forwardTargetPause = 0ms;
    }

    ~ForeignThread() override
    {
        ChatListDataWorker::release();
        ChatInClassEngine::release();
        ChatEngine::release();
        ExamManager::release();
        HomeworkManager::release();
        TaskSyncManager::release();
        IxoTime::setOffset({});
        IxoChatEngine::intervals() = {};
        // Checked last, so that warnings raised while the singletons are being released count as
        // well.
        EXPECT_THAT(log.qtWarnings(), testing::IsEmpty());
    }

    template <typename Instance>
    static auto firstFromPlainThread(Instance instance)
    {
        // The pointer is written by the other thread and read only after join(), so it needs no
        // lock.
        decltype(instance()) made = nullptr;
        std::thread([&] { made = instance(); }).join();
        return made;
    }

    // Declared first, so it is capturing before the sandbox is built and until after the sandbox
    // is gone.
    LogCapture log;
    Sandbox::Sandbox sandbox;
    Sandbox::LiveClasses classes{sandbox.server(), sandbox.web()};
};

TEST_F(ForeignThread, AChatEngineMadeThereStillTimesUnansweredSendsOut)
{
    const ClusterID group = Sandbox::Sandbox::addGroup(500, "Algebra");
    ChatEngine *engine = firstFromPlainThread(&ChatEngine::instance);
    engine->init();
    SignalLog timedOut(engine, &ChatEngine::msgSendTimeout);
    sandbox.server().staySilent<ChatInGroup>();

    quint64 localId = 0;
    engine->sentTextChatMsg(group, "hello", {}, 0, {}, &localId);
    // Moved on after the send, so the text appears to have waited an hour.
    IxoTime::setOffset(1h);
    ASSERT_TRUE(timedOut.waitFor());
    EXPECT_EQ(std::get<0>(timedOut.last())->localID(), localId);

    // The forwarder moves past a message whose acknowledgement does not come.
    engine->batchForward({group}, {sampleMessage(group, 1), sampleMessage(group, 2)});
    // The three requests are the text "hello" and the two forwarded messages. The server still
    // answers none of them, so the second forward goes out only if the forwarder gives up on the
    // first, after its 1 ms wait.
    EXPECT_TRUE(waitUntil([&] { return sandbox.server().requests<ChatInGroup>().size() == 3; }));
}

TEST_F(ForeignThread, AnInClassEngineMadeThereStillTimesAnUnansweredSendOut)
{
    ChatInClassEngine *engine = firstFromPlainThread(&ChatInClassEngine::instance);
    SignalLog timedOut(engine, &ChatInClassEngine::msgSendTimeout);
    // Names no request type, unlike the test above, which silences group texts alone.
    sandbox.server().staySilent();

    engine->sendTextMsgInClass(lesson, uint(IxoTime::getSecsSinceEpoch()), "hello", "Algebra");
    IxoTime::setOffset(1h);
    ASSERT_TRUE(timedOut.waitFor());
}

TEST_F(ForeignThread, TheListWorkerAndTheThreadedManagersRunOnTheirOwnThreads)
{
    // Pairs each object with the name expected of the thread it lives on, which must not be the
    // thread that created it.
    const std::vector<std::pair<QObject *, QString>> made{
        {firstFromPlainThread(&ChatListDataWorker::instance), "ChatListDataWorker"},
        {firstFromPlainThread(&ExamManager::instance), "QThread-ExamManager"},
        {firstFromPlainThread(&HomeworkManager::instance), "QThread-HomeworkManager"},
        {firstFromPlainThread(&TaskSyncManager::instance), "QThread-TaskSyncManager"},
    };
    for (const auto &[object, threadName] : made) {
        EXPECT_EQ(object->thread()->objectName(), threadName);
        drain(object);
    }
    // The task database that the plain thread opened serves the others.
    ExamManager::instance()->init();
    HomeworkManager::instance()->init();
    EXPECT_TRUE(TaskSyncManager::instance()->queryTaskNum({{500, ClusterType::Course}}).empty());
}

TEST_F(ForeignThread, AListWorkerMadeThereThatIsLetGoStuckStillCleansUpAfterItself)
{
    ChatListDataWorker *worker = firstFromPlainThread(&ChatListDataWorker::instance);
    // Becomes null when the QThread is deleted, so the test can watch for the deletion without
    // touching the thread. It has to be taken before the release, while the worker can still be
    // asked.
    const QPointer<QThread> oldThread = worker->thread();
    Occupied stuck(worker);

    // With 1 ms to stop in, the release gives up on the worker while it is still occupied. Only
    // afterwards is it let go, and the thread must then be deleted without another call to
    // release().
    IxoChatEngine::intervals().listWorkerStop = 1ms;
    ChatListDataWorker::release();
    stuck.release();
    EXPECT_TRUE(waitUntil([&] { return oldThread.isNull(); }));
}

} // namespace
