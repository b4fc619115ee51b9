/*
 * Runs one chain of two requests and checks which steps run, in what order and on which thread.
 * The first request stores its resolve and reject functions in the fixture, and the test calls
 * them later from another thread. The steps note themselves through record, which also checks the
 * thread. A test waits for asked before it answers, and for finished before it compares the steps.
 */
#include "async/PromiseChain.h"
#include "harness/Printers.h"
#include "harness/Wait.h"

#include <gtest/gtest.h>

#include <thread>

using namespace ixo_promise;
using namespace Testing;

namespace {

/// Two requests in a row, of which the test answers the first.
class PromiseChain : public testing::Test
{
protected:
    void start()
    {
        Promise<void>()
            .then([this] {
                return Promise<QString>([this](auto resolve, auto reject) {
                    answer = resolve;
                    refuse = reject;
                    // Set last: whoever sees this flag from another thread can then rely on answer
                    // and refuse being stored.
                    asked = true;
                });
            })
            .then([this](const QString &session) {
                // Throwing rejects this step before anything is recorded, so an empty session
                // leaves no entry of its own.
                if (session.isEmpty())
                    throw PromiseError("no session");
                record(session);
                // The next step receives the 7 itself, not the promise.
                return Promise<int>([](const auto &resolve, const auto &) { resolve(7); });
            })
            .then([this](int number) { record(QString::number(number)); })
            .fail([this](const PromiseError &error) { record("failed: " + error.message); })
            .finally([this] { record("end"); })
            .fail([this](const PromiseError &) { record("still failed"); })
            .finally([this] { finished = true; });
        // Building the chain runs none of its steps; the first waits for the event loop.
        EXPECT_FALSE(asked);
    }

    void startOnWorker()
    {
        // home is set before the worker starts, so that record compares with the right thread from
        // the first step on.
        home = &worker;
        resident.moveToThread(&worker);
        worker.start();
        ixo_async::post(&resident, [this] { start(); });
    }

    void stopWorker()
    {
        // For a chain built on the test's own thread the worker was never started, and both calls
        // then return at once.
        worker.quit();
        worker.wait();
    }

    void record(const QString &step)
    {
        EXPECT_EQ(QThread::currentThread(), home);
        steps << step;
    }

    QStringList stepsAfter(const std::function<void()> &reply)
    {
        EXPECT_TRUE(waitUntil([this] { return asked.load(); }));
        // The reply comes from a thread that is neither the test's nor the worker's, so the steps
        // have to find their way back to home.
        std::thread(reply).join();
        EXPECT_TRUE(waitUntil([this] { return finished.load(); }));
        // With the worker ended, nothing can still write to steps while it is read.
        stopWorker();
        return steps;
    }

    QThread worker;
    QObject resident;
    QThread *home = QThread::currentThread();
    Promise<QString>::Resolve answer;
    Promise<QString>::Reject refuse;
    std::atomic_bool asked = false;
    std::atomic_bool finished = false;
    QStringList steps;
};

TEST_F(PromiseChain, WaitsForEachStepOnTheThreadThatBuiltIt)
{
    startOnWorker();
    EXPECT_EQ(stepsAfter([this] { answer("s1"); }), QStringList({"s1", "7", "end"}));
}

TEST_F(PromiseChain, ARejectionSkipsTheStepsAndTravelsOn)
{
    start();
    // The first fail handler doesn't use up the error: it passes through finally and reaches the
    // second one.
    EXPECT_EQ(stepsAfter([this] { refuse(PromiseError("offline")); }),
              QStringList({"failed: offline", "end", "still failed"}));
}

TEST_F(PromiseChain, AThrownErrorRejectsItsStep)
{
    start();
    EXPECT_EQ(stepsAfter([this] { answer(""); }), QStringList({"failed: no session", "end", "still failed"}));
}

TEST_F(PromiseChain, AnAnswerAfterItsThreadHasEndedRunsNothing)
{
    startOnWorker();
    ASSERT_TRUE(waitUntil([this] { return asked.load(); }));
    stopWorker();

    answer("s1");
    // Had the answer been sent to the main thread instead, its steps would run here.
    drain(qApp);

    EXPECT_TRUE(steps.isEmpty());
}

TEST_F(PromiseChain, CallbacksRunInTheirOrderAndDiscardedOnesNever)
{
    const Promise<void> ready;
    ready.then([this] { record("discarded"); });
    // This drops the first callback's event. The later ones must still run, without bringing the
    // dropped one back.
    QCoreApplication::removePostedEvents(qApp);
    ready.then([this] { record("first"); });
    ready.then([this] { record("second"); });
    drain(qApp);

    EXPECT_EQ(steps, QStringList({"first", "second"}));
}

} // namespace
