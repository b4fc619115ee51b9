/*
 * Waits by polling: waitUntil() alternates a short sleep with this thread's events, deferred
 * deletions included, while the other helpers use posted tasks, a latch or semaphores to fix what
 * happens first across threads.
 */
#include "harness/Wait.h"

#include "async/Post.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

using namespace std::chrono_literals;

namespace Testing {

bool waitUntil(const std::function<bool()> &condition)
{
    const QDeadlineTimer patience(30s);
    while (!condition()) {
        if (patience.hasExpired())
            return false;
        std::this_thread::sleep_for(200us);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

void drain(QObject *object)
{
    // Shared with the posted task, which may still run after drain() has given up waiting and
    // returned.
    const auto reached = std::make_shared<std::atomic_bool>(false);
    ixo_async::post(object, [reached] { *reached = true; });
    EXPECT_TRUE(waitUntil([&] { return reached->load(); }));
    QCoreApplication::processEvents();
}

void runTogether(const std::function<void()> &first, const std::function<void()> &second)
{
    std::latch ready(2);
    std::thread other([&] {
        ready.arrive_and_wait();
        std::this_thread::sleep_for(100us);
        second();
    });
    ready.arrive_and_wait();
    first();
    other.join();
}

Occupied::Occupied(QObject *object)
{
    QSemaphore entered;
    ixo_async::post(object, [this, &entered] {
        entered.release();
        m_blocker.acquire();
    });
    // Waits until the task runs, so the object's thread is already taken when construction ends.
    entered.acquire();
}

} // namespace Testing
