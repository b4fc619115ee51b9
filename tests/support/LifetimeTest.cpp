/*
 * Tests two helpers for objects whose work crosses threads. ThreadedSingleton is tried with a
 * QTimer: racing creation, orderly release, and a release that misses its deadline. LifetimeGuard
 * is tried with callbacks that arrive before, during and after its end.
 */
#include "harness/LogCapture.h"
#include "harness/Wait.h"
#include "support/LifetimeGuard.h"
#include "support/ThreadedSingleton.h"

#include <QSemaphore>
#include <QTimer>

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace IxoChatEngine;
using namespace Testing;
using namespace std::chrono_literals;

namespace {

class ThreadedSingletonTest : public testing::Test
{
protected:
    ~ThreadedSingletonTest() override { singleton.release(); }

    QTimer *instance()
    {
        return singleton.instance("worker", [this] {
            ++created;
            auto *timer = new QTimer;
            // Does not fire during a test, but stays active, so destroying it on the wrong thread
            // would draw a Qt warning.
            timer->start(1h);
            return timer;
        });
    }

    std::atomic_int created = 0;
    std::atomic<QTimer *> published = nullptr;
    QThread *thread = nullptr;
    QReadWriteLock lock;
    // Declared last because it is built from the three members above.
    const ThreadedSingleton<QTimer> singleton{published, thread, lock};
};

TEST_F(ThreadedSingletonTest, RacingCallersShareOneObjectWhoseLoopIsRunning)
{
    auto other = std::async(std::launch::async, [this] { return instance(); });
    QTimer *object = instance();

    EXPECT_EQ(other.get(), object);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(object->thread()->objectName(), "worker");
    EXPECT_GT(object->thread()->loopLevel(), 0);
}

TEST_F(ThreadedSingletonTest, ReleaseWorksOffTheQueueAndLeavesNoTimerBehind)
{
    const LogCapture log;
    QStringList calls;
    ixo_async::post(instance(), [&] { calls << "queued"; });

    EXPECT_TRUE(singleton.release([&](QTimer &) { calls << QThread::currentThread()->objectName(); }));

    // The order shows that the call queued earlier ran before the cleanup, and the name shows that
    // the cleanup ran on the worker's thread.
    EXPECT_EQ(calls, QStringList({"queued", "worker"}));
    EXPECT_TRUE(log.qtWarnings().isEmpty());
    instance();
    EXPECT_EQ(created, 2);
}

TEST_F(ThreadedSingletonTest, AMissedDeadlineDestroysNothingAndReleaseCanBeRepeated)
{
    QSemaphore blocker;
    // Keeps the worker's event loop busy, so the 1 ms deadline below must pass.
    ixo_async::post(instance(), [&] { blocker.acquire(); });

    EXPECT_FALSE(singleton.release({}, QDeadlineTimer(1ms)));
    // The object stays published, so the second release can still find and finish it.
    EXPECT_NE(published, nullptr);

    blocker.release();
    EXPECT_TRUE(singleton.release());
    EXPECT_EQ(published, nullptr);
}

TEST(LifetimeGuard, PostedCallsReachTheOwnersThreadUntilTheEnd)
{
    QObject owner;
    LifetimeGuard guard(&owner);
    std::vector<int> seen;
    const auto callback = guard.posted([&](int value) {
        EXPECT_EQ(QThread::currentThread(), owner.thread());
        seen.push_back(value);
    });

    std::thread(callback, 1).join();
    drain(&owner);
    // Posted before the end but not yet delivered, so it must be dropped just like call 3, which
    // comes after the end. Only call 1 was drained in time.
    callback(2);
    guard.end();
    callback(3);
    drain(&owner);

    EXPECT_EQ(seen, std::vector{1});
}

TEST(LifetimeGuard, EndWaitsForARunningCallback)
{
    QObject owner;
    LifetimeGuard guard(&owner);
    QSemaphore entered;
    std::atomic_bool finished = false;
    const std::jthread caller(guard.guarded([&](auto &&...) {
        entered.release();
        std::this_thread::sleep_for(20ms);
        finished = true;
    }));

    // Makes sure the callback is already running; otherwise end() might come first and there would
    // be nothing to wait for. The flag is set 20 ms later, so an end() that returned early would
    // find it false.
    entered.acquire();
    guard.end();

    EXPECT_TRUE(finished);
}

} // namespace
