/*
 * Checks how futures pass outcomes on, choose the thread of a step, give up after a time-out and
 * combine through whenAll. The steps write into local lists and flags, which are compared
 * afterwards. Where a context is involved, the moment its event loop turns matters: until then,
 * steps from other threads and time-outs stay pending.
 */
#include "async/Future.h"
#include "async/Timeout.h"
#include "async/WhenAll.h"
#include "harness/Printers.h"
#include "harness/Wait.h"

#include <gtest/gtest.h>

#include <thread>

using namespace ixo_async;
using namespace Testing;
using namespace std::chrono_literals;

namespace {

template <typename T>
Try<T> failure()
{
    return Try<T>(std::make_exception_ptr(std::runtime_error("broken")));
}

/// Returns once every time-out of 0 ms that was armed before has expired.
void expireTimeouts(QObject &context)
{
    // This promise is never settled, so only the time-out can set the flag. Its 1 ms lies beyond
    // the 0 ms of those armed earlier, which are therefore due first.
    const Promise<void> never;
    bool expired = false;
    onTimeout(
        never.getFuture(), 1ms, [&] { expired = true; }, &context);
    ASSERT_TRUE(waitUntil([&] { return expired; }));
}

TEST(Future, HandsTheFirstOutcomeDownTheChainWhicheverSideComesFirst)
{
    for (const bool settledFirst : {true, false}) {
        const Promise<int> promise;
        // In the first round the outcome is there before the steps, and both later calls must be
        // ignored. In the second, the later 20 settles the promise and only 30 is ignored. Either
        // way 20 + 1 arrives once.
        if (settledFirst)
            promise.setValue(20);
        QStringList seen;
        promise.getFuture().then([](int n) { return QString::number(n + 1); }).then([&](const QString &text) {
            seen << text;
        });
        promise.setValue(20);
        promise.setValue(30);

        EXPECT_EQ(seen, QStringList{"21"});
        // The chain above has already taken the promise's one future.
        EXPECT_THROW(promise.getFuture(), std::runtime_error);
    }
}

TEST(Future, AFailureSkipsValueStepsButNotStepsWithoutArguments)
{
    QStringList steps;
    makeReadyFuture()
        .then([]() -> int { throw std::logic_error("broken"); })
        .then([&](int) { steps << "value"; })
        .then([&](Try<void> &&outcome) {
            steps << (outcome.hasException() ? "failed" : "fine");
            // Throwing again passes the failure on, so that the last step proves it runs after a
            // failure too.
            outcome.throwIfFailed();
        })
        .then([&] { steps << "always"; });

    EXPECT_EQ(steps, QStringList({"failed", "always"}));
    // A default-built Try holds neither a value nor an exception.
    EXPECT_THROW(Try<int>().value(), Try<int>::UninitializedTry);
}

TEST(Future, ContinuesAtOnceOnTheContextsThreadAndHopsFromAnyOther)
{
    QObject context;
    std::vector<QThread *> threads;
    const auto record = [&] { threads.push_back(QThread::currentThread()); };

    makeReadyFuture().then(&context, record);
    EXPECT_EQ(threads.size(), 1U);

    const Promise<void> promise;
    promise.getFuture().then(&context, record);
    std::thread([&] {
        promise.setValue();
        makeReadyFuture().then(&context, record);
    }).join();
    // Both steps from the other thread, one settled there and one attached there, are still queued
    // for the context.
    EXPECT_EQ(threads.size(), 1U);

    drain(&context);
    EXPECT_EQ(threads, std::vector(3, context.thread()));
}

TEST(Future, NothingRunsForAContextThatIsDestroyedWhileAnotherThreadSettles)
{
    // Many rounds vary which comes first, the settling or the destruction.
    for (int round = 0; round < 300; ++round) {
        auto context = std::make_unique<QObject>();
        const Promise<void> promise;
        auto derived = promise.getFuture().then(context.get(), [] { FAIL(); });
        onTimeout(
            derived, 0ms, [] { FAIL(); }, context.get());

        // Declared after the promise, the thread is joined before the promise goes at the end of
        // the round.
        const std::jthread producer([&] { promise.setValue(); });
        context.reset();
    }
    // The contexts of the rounds are gone, so a fresh one turns the loop and gives any leftover
    // step the chance to fail the test.
    QObject other;
    expireTimeouts(other);
}

class Timeout : public testing::Test
{
protected:
    QObject context;
    QStringList calls;
    // The order of these members matters: head is initialised from promise, and derived from head.
    Promise<void> promise;
    Future<void> head = promise.getFuture();
    Future<void> derived = head.then(&context, [this] { calls << "continued"; });

    void arm()
    {
        onTimeout(
            derived, 0ms, [this] { calls << "gave up"; }, &context);
    }
};

TEST_F(Timeout, GivesUpTheWholeChainAlsoWhenArmedWithoutAnEventLoop)
{
    // The arming thread has ended before the time-out is awaited, so the expiry can't depend on
    // that thread.
    std::thread([this] { arm(); }).join();
    expireTimeouts(context);
    promise.setValue();

    EXPECT_EQ(calls, QStringList{"gave up"});
    EXPECT_THROW(head.then([] {}), std::runtime_error);
    EXPECT_THROW(derived.then([] {}), std::runtime_error);
}

TEST_F(Timeout, DoesNothingAfterTheOutcome)
{
    arm();
    // The test runs on the context's thread, so the step runs within this call, before the loop
    // can deliver the time-out.
    promise.setValue();
    expireTimeouts(context);

    EXPECT_EQ(calls, QStringList{"continued"});
}

TEST(FutureState, AnOutcomeOnItsWayOvertakesTheTimeout)
{
    const auto head = std::make_shared<internal::State<void>>();
    const auto derived = std::make_shared<internal::State<void>>();
    internal::State<void> tail;
    bool delivered = false;
    // The empty callback doesn't settle derived. Once head is settled, the outcome thus hangs
    // between the two until the test settles derived by hand, and the time-out falls into that
    // gap.
    head->continueWith([](Try<void> &&) {}, *derived);
    derived->continueWith([&](Try<void> &&) { delivered = true; }, tail);

    head->settle({});
    derived->timeOut([] { FAIL(); });
    derived->settle({});

    EXPECT_TRUE(delivered);
}

TEST(WhenAll, KeepsEveryOutcomeAtItsInputsPosition)
{
    const std::vector<Promise<int>> promises(3);
    std::vector<Future<int>> futures;
    for (const auto &promise : promises)
        futures.push_back(promise.getFuture());
    std::vector<Try<int>> outcomes;

    // Input 2 settles before whenAll is called, input 0 fails after it and input 1 comes last, so
    // the order of arrival differs from the positions.
    promises[2].setValue(2);
    whenAll(futures.begin(), futures.end()).then([&](std::vector<Try<int>> all) {
        outcomes = std::move(all);
    });
    promises[0].setTry(failure<int>());
    // A failure counts as one outcome and doesn't end the wait early.
    EXPECT_TRUE(outcomes.empty());
    promises[1].setValue(1);

    ASSERT_EQ(outcomes.size(), 3U);
    EXPECT_THROW(outcomes[0].value(), std::runtime_error);
    EXPECT_EQ(outcomes[1].value(), 1);
    EXPECT_EQ(outcomes[2].value(), 2);
}

TEST(WhenAll, OfNothingIsReady)
{
    std::vector<Future<int>> none;
    bool ready = false;
    // The flag becomes true only if the step has run without any further settling, and with an
    // empty vector.
    whenAll(none.begin(), none.end()).then([&](const std::vector<Try<int>> &all) { ready = all.empty(); });

    EXPECT_TRUE(ready);
}

} // namespace
