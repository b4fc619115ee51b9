/*
 * Runs futures, the task pool and the batch dispatcher against real threads, forcing orders that a
 * single thread would not meet. The race tests repeat short rounds, while the others hold threads
 * at latches so that one particular state is certain. Results are plain locals written by other
 * threads, so a test reads them only after a join, a latch or a future's get has ordered the
 * writes before the read.
 */
#include "async/BatchDispatcher.h"
#include "async/TaskPool.h"
#include "async/WhenAll.h"
#include "harness/LogCapture.h"

#include <gtest/gtest.h>

#include <latch>

using namespace ixo_async;
using namespace std::chrono_literals;

namespace {

constexpr int raceRounds = 200;

TEST(FutureRaces, ExactlyOneOfOutcomeAndTimeoutWins)
{
    // One round seldom hits the narrow window between the two threads, so the race is run 200
    // times with fresh states.
    for (int round = 0; round < raceRounds; ++round) {
        const auto head = std::make_shared<internal::State<int>>();
        const auto derived = std::make_shared<internal::State<void>>();
        std::atomic_int followUps = 0;
        const auto continuation = [&](Try<int> &&) {
            ++followUps;
            derived->settle({});
        };
        head->continueWith(continuation, *derived);
        {
            // Both threads join at the closing brace of this block, so followUps is final when it
            // is checked. A count of 2 would mean that the value and the time-out both got
            // through, 0 that neither did.
            const std::jthread producer([&] { head->settle(Try<int>(1)); });
            const std::jthread timer([&] { derived->timeOut([&] { ++followUps; }); });
        }
        ASSERT_EQ(followUps, 1);
    }
}

TEST(FutureRaces, WhenAllCollectsFromThreadsThatSettleWhileItAttaches)
{
    for (int round = 0; round < raceRounds; ++round) {
        std::vector<Future<int>> futures;
        std::vector<std::jthread> producers;
        for (const int digit : {1, 2, 3}) {
            const Promise<int> promise;
            futures.push_back(promise.getFuture());
            // The producer may settle before, during or after whenAll attaches, and the result has
            // to be the same.
            producers.emplace_back([promise, digit] { promise.setValue(digit); });
        }
        int number = 0;
        whenAll(futures.begin(), futures.end()).then([&](const std::vector<Try<int>> &digits) {
            // The digits are folded in the order of the futures: 1, 12, 123. Another order, such
            // as that of settling, could give 312.
            for (const auto &digit : digits)
                number = number * 10 + digit.value();
        });
        // Clearing the vector joins the threads, so the continuation has written number before it
        // is read.
        producers.clear();
        ASSERT_EQ(number, 123);
    }
}

TEST(TaskPool, RunsTasksInOrderAndSurvivesOneThatThrows)
{
    TP::TaskPool pool(0);
    std::string order;
    // The lambda returns a copy of the string, so the future of 'b' holds "ab" whatever happens to
    // order later.
    const auto append = [&](char letter) { return order += letter; };

    pool.commit(append, 'a');
    auto thrown = pool.commit([] { throw std::logic_error("broken"); });

    EXPECT_EQ(pool.commit(append, 'b').get(), "ab");
    EXPECT_THROW(thrown.get(), std::logic_error);
}

TEST(TaskPool, ShutdownFinishesTheRunningTasksAndBreaksTheRest)
{
    const Testing::LogCapture log;
    auto pool = std::make_unique<TP::TaskPool>(2);
    std::latch bothRunning(2);
    std::latch release(1);
    const auto block = [&] {
        bothRunning.count_down();
        release.wait();
        return 1;
    };
    auto first = pool->commit(block);
    auto second = pool->commit(block);
    auto queued = pool->commit([] {});
    // Both workers must be inside block before the shutdown starts, or a task still waiting in the
    // queue would be broken instead of finished.
    bothRunning.wait();

    std::jthread stopper([&] { pool->shutdown(); });
    std::future<void> refused;
    do {
        // A commit accepted before the shutdown took hold waits behind the two blocked tasks and
        // is not ready after 1ms. The first future that is ready at once is therefore a refused
        // one.
        refused = pool->commit([] {});
    } while (refused.wait_for(1ms) != std::future_status::ready);
    release.count_down();
    stopper.join();
    pool.reset();

    EXPECT_EQ(first.get() + second.get(), 2);
    EXPECT_THROW(queued.get(), std::future_error);
    EXPECT_THROW(refused.get(), std::future_error);
    EXPECT_TRUE(log.contains("task pool is stoped"));
}

TEST(Workers, StoppingRightAfterTheStartNeverHangs)
{
    for (int round = 0; round < raceRounds; ++round) {
        const TP::TaskPool pool(2);
        const BatchDispatcher<int> dispatcher;
    }
}

using Batches = std::vector<std::vector<int>>;

TEST(BatchDispatcher, HandsOutPacedBatchesWithFrontItemsFirst)
{
    constexpr auto pause = 5ms;
    BatchDispatcher<int> dispatcher(pause);
    for (int item = 1; item <= 10; ++item)
        dispatcher.pushBack(item);
    // Front pushes stack up, so -1 and then -2 come out as -2, -1.
    dispatcher.pushFront(-1);
    dispatcher.pushFront(-2);

    Batches batches;
    std::latch done(3);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(dispatcher.setHandler([&](const std::vector<int> &batch) {
        batches.push_back(batch);
        done.count_down();
    }));
    EXPECT_FALSE(dispatcher.setHandler([](const std::vector<int> &) { FAIL(); }));
    done.wait();

    // Three batches have two pauses between them, hence at least 10ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 2 * pause);
    EXPECT_EQ(batches, Batches({{-2, -1, 1, 2, 3}, {4, 5, 6, 7, 8}, {9, 10}}));
}

TEST(BatchDispatcher, TheHandlerMayPushAndStoppingAbandonsTheBacklog)
{
    // With an hour between batches, the 2 pushed by the handler is still queued when stop() runs
    // and must not be handed out.
    BatchDispatcher<int> dispatcher(1h);
    Batches batches;
    std::latch handled(1);
    dispatcher.setHandler([&](const std::vector<int> &batch) {
        batches.push_back(batch);
        EXPECT_TRUE(dispatcher.pushFront(2));
        handled.count_down();
    });
    dispatcher.pushBack(1);
    handled.wait();
    dispatcher.stop();

    EXPECT_FALSE(dispatcher.pushBack(3));
    EXPECT_EQ(batches, Batches{{1}});
}

} // namespace
