/*
 * Fetches single messages by id and checks when the future ends, whether the message is stored and
 * whether the session's preview moves to it. The future is turned into a flag that the tests poll.
 * The server can hold back its answers until restore() or refuse them, which separates the end of
 * a request from the arrival of its message.
 */
#include "IncomingTest.h"

#include "engine/ChatEngineImpl.h"

#include <QElapsedTimer>

#include <atomic>

using namespace IxoEngine;
using namespace Testing;
using namespace std::chrono_literals;

class Fetch : public IncomingTest
{
protected:
    /// Fetches \a ids; the flag is set once the future is settled.
    std::shared_ptr<std::atomic_bool> fetch(std::vector<quint64> ids)
    {
        // Shared with the continuation, which may run after the caller has gone. It is atomic
        // because the continuation runs in the engine's thread while the test polls.
        auto settled = std::make_shared<std::atomic_bool>(false);
        static_cast<IxoChatEngine::ChatEngineImpl *>(engine)
            ->requestSpecificChatMsgs(group, ids)
            .then(engine, [settled] { *settled = true; });
        return settled;
    }
};

TEST_F(Fetch, AFetchedMessageBecomesThePreviewWhenItIsNewerOrTheMissingOne)
{
    for (const char *text : {"first", "second", "third"})
        server().remember(group, {peer, text});
    const SessionPtr missing = sampleSession(group, 2);
    // Makes message 2 a preview whose content is missing, so fetching it counts as an update
    // although its id is not newer.
    missing->setMsgType(ChatMsgType::Unknown);
    receiveSnapshot({missing});
    SignalLog updated(engine, &ChatEngine::updateSessions);

    // Message 1 is older than the preview, 2 fills the missing one and 3 is newer. The second
    // fetch of 2 changes nothing, as the preview is at 3 by then.
    const struct
    {
        quint64 msgId;
        bool isPreview;
    } cases[] = {{1, false}, {2, true}, {3, true}, {2, false}};
    for (const auto &[msgId, isPreview] : cases) {
        updated.clear();
        // The fetch sits in the capture, so it is sent once; the repeated polling only reads the
        // flag.
        ASSERT_TRUE(waitUntil([settled = fetch({msgId})] { return settled->load(); }));
        EXPECT_TRUE(storedMsg(group, msgId)) << msgId;
        EXPECT_EQ(updated.count(), isPreview ? 1 : 0) << msgId;
    }
    EXPECT_EQ(engine->findSession(group)->msgID(), 3u);
    EXPECT_EQ(engine->findSession(group)->msgType(), ChatMsgType::Text);
}

TEST_F(Fetch, RequestsInFlightEndEachByItsOwnAnswerAlsoARefusal)
{
    const quint64 first = server().remember(group, {peer, "first"});
    const quint64 second = server().remember(group, {peer, "second"});
    server().delay<GetBatchSpecificChatMessage>();
    const auto a = fetch({first});
    const auto b = fetch({second});
    settle();
    // Shows that both requests really are open together before the answers are released.
    EXPECT_FALSE(a->load() || b->load());
    server().restore();
    ASSERT_TRUE(waitUntil([&] { return a->load() && b->load(); }));

    server().refuse<GetBatchSpecificChatMessage>(5);
    const quint64 third = server().remember(group, {peer, "third"});
    ASSERT_TRUE(waitUntil([settled = fetch({third})] { return settled->load(); }));
    // A refusal ends the future just as an answer does, so the end alone doesn't prove that a
    // message arrived.
    EXPECT_FALSE(storedMsg(group, third));
}

TEST_F(Fetch, AHiddenReportNeverBecomesThePreview)
{
    receiveSnapshot({sampleSession(group, 1)});
    const quint64 report = server().remember(group, {peer, "{}", ChatMsgType::HiddenOwnReport});
    SignalLog updated(engine, &ChatEngine::updateSessions);
    ASSERT_TRUE(waitUntil([settled = fetch({report})] { return settled->load(); }));
    EXPECT_EQ(updated.count(), 0);
    EXPECT_EQ(engine->findSession(group)->msgID(), 1u);
}

TEST_F(Fetch, AFetchWithoutAnAnswerIsGivenUpAndALateAnswerIsStillStored)
{
    IxoChatEngine::intervals().fetchTimeout = 300ms;
    IxoChatEngine::intervals().sweep = 50ms;
    // Restarted after the intervals are set, so the engine runs with the short ones.
    restart();
    const quint64 late = server().remember(group, {peer, "late"});
    server().delay<GetBatchSpecificChatMessage>();

    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(waitUntil([settled = fetch({late})] { return settled->load(); }));
    EXPECT_GE(clock.elapsed(), 300);
    // The future has ended but nothing is stored, so it was given up, not answered.
    EXPECT_FALSE(storedMsg(group, late));

    // Releases the held answer after its request is over; the message is still stored.
    server().restore();
    settle();
    EXPECT_TRUE(storedMsg(group, late));
}
