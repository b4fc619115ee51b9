/*
 * Checks that continueOrGiveUp runs its follow-up once per future, be it empty, ready, answered in
 * time, answered too late or abandoned.
 */
#include "support/ContinueOrGiveUp.h"
#include "harness/Wait.h"
#include "support/Intervals.h"

#include <gtest/gtest.h>

#include <thread>

using namespace IxoChatEngine;
using namespace Testing;
using namespace std::chrono_literals;

namespace {

class ContinueOrGiveUp : public testing::Test
{
protected:
    ContinueOrGiveUp() { intervals().fetchTimeout = 1ms; }
    ~ContinueOrGiveUp() override { intervals() = {}; }

    void follow(ixo_async::Future<void> future)
    {
        continueOrGiveUp(std::move(future), &context, [this] { ++followUps; });
    }

    QObject context;
    int followUps = 0;
};

TEST_F(ContinueOrGiveUp, DoesNotWaitWhenThereIsNothingToWaitFor)
{
    follow({});
    follow(ixo_async::makeReadyFuture());

    // Read without running an event loop first, so both follow-ups must have run before follow()
    // returned.
    EXPECT_EQ(followUps, 2);
}

TEST_F(ContinueOrGiveUp, FollowsUpOnceWhetherTheAnswerIsEarlyLateOrAbandoned)
{
    const ixo_async::Promise<void> early;
    const ixo_async::Promise<void> late;
    follow(early.getFuture());
    follow(late.getFuture());
    follow(ixo_async::Promise<void>().getFuture());

    std::thread([&] { early.setValue(); }).join();
    ASSERT_TRUE(waitUntil([this] { return followUps >= 3; }));
    // Its follow-up has already run, through the 1 ms timeout. Draining gives a wrong fourth call
    // the chance to show.
    late.setValue();
    drain(&context);

    EXPECT_EQ(followUps, 3);
}

} // namespace
