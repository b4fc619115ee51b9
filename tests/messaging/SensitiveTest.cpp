/*
 * Drives sensitive-word warnings through the test server and checks three things: whether the
 * warned message gets its mark, whether the warning is reported, and when. In the first tests the
 * message is stored or can be fetched, so the state of the chat decides between a report at once,
 * a report kept for later and none. The ImpatientSensitive tests silence or delay the fetch, so
 * that the warning has to wait and meet its message by another road. Signals are logged before the
 * warning is sent, and settle() or a wait comes before the stored messages are read.
 */
#include "IncomingTest.h"

#include "IxoChatEngine/SensitiveChatManager.h"
#include "harness/LogCapture.h"
#include "messaging/SensitiveMarks.h"
#include "sandbox/chat/Bodies.h"

using namespace IxoEngine;
using namespace Testing;

using Words = std::vector<SensitiveWarningChatMsgInform::WordInfo>;
using Sensitive = IncomingTest;

namespace {

// A message without the key counts as unmarked, because the default passed here is false.
bool isMarked(const ChatMsgPtr &msg)
{
    return msg->decodeFromExtra("IsSensitiveMsg", false).toBool();
}

} // namespace

TEST_F(Sensitive, AWarningInAnOpenChatIsReportedAtOnceWithTheLastLevelTwoMatch)
{
    // Both signals append to one list, so the comparison below checks their order as well as their
    // arguments. The direct connections append during the emit itself.
    std::vector<QString> order;
    QObject::connect(
        engine, &ChatEngine::capturedSensitiveInfo, engine,
        [&](const ClusterID &, int type) { order.push_back(QString("captured %1").arg(type)); },
        Qt::DirectConnection);
    QObject::connect(
        engine, &ChatEngine::updateFraudComplaintsTip, engine,
        [&](const ChatMsgPtr &msg) { order.push_back(QString("tip %1").arg(msg->msgID())); },
        Qt::DirectConnection);

    const ChatMsgPtr target = receive({peer, "bad words"});
    // Each pair is a level and a type. Of {2, 5}, {1, 3} and {2, 6}, two are of level two, and the
    // later one gives the reported type 6.
    const quint64 warning = server().warn(group, target->msgID(), {{2, 5}, {1, 3}, {2, 6}});
    settle();
    EXPECT_EQ(order, (std::vector<QString>{"captured 6", QString("tip %1").arg(target->msgID())}));
    EXPECT_TRUE(isMarked(storedMsg(group, target->msgID())));

    // The warning is stored as a message of its own, under its own id, and its extra leads back to
    // the warned message.
    const ChatMsgPtr tip = storedMsg(group, warning);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->type(), ChatMsgType::SensitiveWarningTip);
    EXPECT_EQ(tip->decodeFromExtra("SensitiveMsgId").toULongLong(), target->msgID());
}

TEST_F(Sensitive, TheUsersOwnMessageIsNotMarked)
{
    SignalLog captured(engine, &ChatEngine::capturedSensitiveInfo);
    const ChatMsgPtr own = receive({Sandbox::Sandbox::ownUid, "my words"});
    // The same level-two match would be reported for a message of the peer, so the talker alone
    // makes the difference here.
    const quint64 warning = server().warn(group, own->msgID(), {{2, 5}});
    settle();
    EXPECT_EQ(captured.count(), 0);
    EXPECT_FALSE(isMarked(storedMsg(group, own->msgID())));
    // The tip of the warning is kept even though its target is neither marked nor reported.
    EXPECT_TRUE(storedMsg(group, warning));
}

TEST_F(Sensitive, AWarnedMessageThatIsNotStoredIsFetchedFirst)
{
    SignalLog captured(engine, &ChatEngine::capturedSensitiveInfo);
    // The server knows this message but hasn't delivered it, so the warning names an id that the
    // store lacks.
    const quint64 target = server().remember(group, {peer, "said while away"});
    server().warn(group, target, {{1, 4}});
    ASSERT_TRUE(captured.waitFor(1));
    // The only match is of level one, so there is no level-two type to report and the type is 0.
    EXPECT_EQ(captured.last(), std::tuple(group, 0));
    // Nothing settles between the signal and this check, so the mark has to be stored by the time
    // the signal is seen.
    EXPECT_TRUE(isMarked(storedMsg(group, target)));
}

TEST_F(Sensitive, AClosedChatKeepsTheWarningForLater)
{
    const ClusterID closed = Sandbox::Sandbox::addGroup(501);
    SignalLog captured(engine, &ChatEngine::capturedSensitiveInfo);
    const ChatMsgPtr target = receive({peer, "bad words"}, closed);
    server().warn(closed, target->msgID(), {{2, 7}});
    settle();
    EXPECT_EQ(captured.count(), 0);
    EXPECT_TRUE(isMarked(storedMsg(closed, target->msgID())));
    // Starts at 0, so a call that returned true without filling in the type would fail the check
    // for 7.
    int type = 0;
    EXPECT_TRUE(SensitiveChatManager::instance().hasSensitiveInfo(0, closed, type));
    EXPECT_EQ(type, 7);
}

TEST_F(Sensitive, AFloatingChatIsToldAtOnceAndAClosedOneWithoutSessionIsOnlyMarked)
{
    const ClusterID floating = Sandbox::Sandbox::addGroup(502);
    // A floating chat counts as one the user can see: the report comes without a call of
    // chatWith().
    engine->floatChatWith(floating);
    SignalLog captured(engine, &ChatEngine::capturedSensitiveInfo);
    SignalLog tipped(engine, &ChatEngine::updateFraudComplaintsTip);
    const ChatMsgPtr target = receive({peer, "bad words"}, floating);
    server().warn(floating, target->msgID(), {{2, 3}});
    settle();
    ASSERT_EQ(captured.count(), 1);
    EXPECT_EQ(captured.last(), std::tuple(floating, 3));
    EXPECT_EQ(tipped.count(), 1);

    const ClusterID sessionless = Sandbox::Sandbox::addGroup(503);
    // Goes straight into the store, past the engine, so the message exists while its chat has no
    // session.
    store().saveChatMsg(sampleMessage(sessionless, 9));
    server().warn(sessionless, 9, {{2, 4}});
    settle();
    // This is still the one report of the floating chat; a report for the second chat would make
    // it 2.
    EXPECT_EQ(captured.count(), 1);
    EXPECT_TRUE(isMarked(storedMsg(sessionless, 9)));
    int type = 0;
    // Without a session nothing is kept for later either, unlike in the closed chat of the test
    // before.
    EXPECT_FALSE(SensitiveChatManager::instance().hasSensitiveInfo(0, sessionless, type));
}

namespace {

/// An engine that soon gives up a fetch of messages that the server doesn't answer.
class ImpatientSensitive : public Testing::IncomingTest
{
protected:
    // The short intervals let a give-up happen within a fraction of a second, so the tests can
    // wait for it. They are set in the constructor, before the body of a test sends its first
    // fetch.
    ImpatientSensitive()
    {
        IxoChatEngine::intervals().fetchTimeout = std::chrono::milliseconds(100);
        IxoChatEngine::intervals().sweep = std::chrono::milliseconds(20);
    }

    // ChatMsg writes the JSON of the content itself, so the body follows the engine's own format
    // and not a copy of it kept here.
    static MessageRecord textRecord(quint64 msgId, const char *text)
    {
        ChatMsg msg;
        msg.setContent(QString::fromUtf8(text));
        return {msgId, peer, MessageCode::Text,
                Sandbox::Bodies::text(0, msg.toSvrJsonString().toStdString(), {}, {}), 1'700'000'000};
    }

    // A warning as a history page carries it, with one level-two match of type 6. msgId is the id
    // of the warning, target that of the message it warns about.
    static MessageRecord warningRecord(quint64 msgId, quint64 target)
    {
        return {msgId, 0, MessageCode::SensitiveWarning, Sandbox::Bodies::warning(target, {{2, 6}}),
                1'700'000'000};
    }

    /// Delivers a history page of the group that nobody asked for.
    void deliver(const std::vector<MessageRecord> &records)
    {
        GetForwardChatInGroup::Response page;
        page.clusterId = group.id();
        page.sequence = 77;
        page.fragmentNum = 1;
        page.setRecords(records);
        server().deliver(page);
        // Settled before returning, so callers can check the store and the signals at once.
        settle();
    }
};

} // namespace

TEST_F(ImpatientSensitive, AWarningOutlivesTheGiveUpOfItsFetchAndMarksItsMessageOnceByAnyRoad)
{
    SignalLog captured(engine, &ChatEngine::capturedSensitiveInfo);
    SignalLog tipped(engine, &ChatEngine::updateFraudComplaintsTip);
    // The ways in which the message can still arrive after its fetch was given up.
    enum class Road {
        LateAnswer,
        HistoryPage,
        Push,
        RichTextPush,
    };
    // The four roads are each tried with a pushed warning and with one from a history page, which
    // makes eight cases.
    const struct
    {
        const char *name;
        bool isPushedWarning;
        Road road;
    } cases[] = {
        {"pushed warning, late answer", true, Road::LateAnswer},
        {"pushed warning, history page", true, Road::HistoryPage},
        {"pushed warning, the message's push", true, Road::Push},
        {"page's warning, late answer", false, Road::LateAnswer},
        {"page's warning, history page", false, Road::HistoryPage},
        {"page's warning, the message's push", false, Road::Push},
        {"pushed warning, the rich text's push", true, Road::RichTextPush},
        {"page's warning, the rich text's push", false, Road::RichTextPush},
    };
    // Raised before each use, so the first warning from a page has the id 10,001 and no two cases
    // share one.
    quint64 pageWarningId = 10'000;
    for (const auto &[name, isPushedWarning, road] : cases) {
        // The cases share one engine and one pair of logs, and the counts below are for a single
        // case.
        captured.clear();
        tipped.clear();
        // Only the road of the case may bring the message.
        if (road == Road::LateAnswer)
            server().delay<GetBatchSpecificChatMessage>();
        else
            server().staySilent<GetBatchSpecificChatMessage>();
        // A message that is pushed later gets the next id but one after the pushed warning's.
        const quint64 last = server().remember(group, {peer, "before"});
        const bool isPushed = road == Road::Push || road == Road::RichTextPush;
        // If last is 7, a pushed warning takes 8 and the message pushed after it gets 9. A warning
        // from a page has an id of its own counter and uses up none of the server's, so the
        // message then gets 8. On the other roads the server already knows the message.
        const quint64 target =
            isPushed ? last + (isPushedWarning ? 2 : 1) : server().remember(group, {peer, "bad words"});

        // A new capture for each case, so that the wait below can't be met by the give-up of an
        // earlier one.
        const LogCapture log;
        if (isPushedWarning)
            server().warn(group, target, {{2, 6}});
        else
            deliver({warningRecord(++pageWarningId, target)});
        ASSERT_TRUE(waitUntil([&] { return log.contains("fetches of messages that had no answer"); }))
            << name;
        // Shows that the fetch really failed to bring the message, so what is marked later came by
        // the road of the case.
        EXPECT_FALSE(storedMsg(group, target)) << name;

        if (road == Road::HistoryPage) {
            engine->requestChatMsg(group, target, 1, true, true);
        } else if (road == Road::Push) {
            ASSERT_EQ(server().say(group, {peer, "bad words"}), target) << name;
        } else if (road == Road::RichTextPush) {
            const Sandbox::Post richText{.talker = peer, .type = ChatMsgType::RichText, .contentId = 5};
            ASSERT_EQ(server().say(group, richText), target) << name;
        }
        // In the late-answer case nothing else has been done since the give-up, so the message can
        // only turn up after this step.
        server().restore();
        settle();
        settle();

        const ChatMsgPtr marked = storedMsg(group, target);
        ASSERT_TRUE(marked) << name;
        EXPECT_TRUE(isMarked(marked)) << name;
        // A warning from a history page marks and tips like a pushed one but isn't reported as
        // captured, since it may be old news.
        EXPECT_EQ(captured.count(), isPushedWarning ? 1 : 0) << name;
        ASSERT_EQ(tipped.count(), 1) << name;
        EXPECT_EQ(std::get<0>(tipped.last())->msgID(), target) << name;
    }
}

TEST_F(ImpatientSensitive, WarningsWaitUpToABoundThatTheOldestLeave)
{
    SignalLog tipped(engine, &ChatEngine::updateFraudComplaintsTip);
    server().staySilent<GetBatchSpecificChatMessage>();
    constexpr quint64 firstTarget = 20'000;
    // Both ends are included below, so the warnings number pendingBound + 2. With a bound of 100
    // the targets would run from 20,000 to 20,101, and the first two would have to leave.
    const quint64 lastTarget = firstTarget + IxoChatEngine::SensitiveMarks::pendingBound + 1;
    std::vector<MessageRecord> warnings;
    for (quint64 target = firstTarget; target <= lastTarget; ++target)
        warnings.push_back(warningRecord(target + 10'000, target));
    const LogCapture log;
    deliver(warnings);
    // Two warnings go over the bound, yet that is logged once.
    EXPECT_EQ(log.count("sensitive warnings that wait for their message are at their bound"), 1);

    // Both messages arrive in the same page, so they differ only in whether their warning was
    // still waiting.
    deliver({textRecord(firstTarget, "dropped"), textRecord(lastTarget, "kept")});
    EXPECT_FALSE(isMarked(storedMsg(group, firstTarget)));
    EXPECT_TRUE(isMarked(storedMsg(group, lastTarget)));
    ASSERT_EQ(tipped.count(), 1);
    EXPECT_EQ(std::get<0>(tipped.last())->msgID(), lastTarget);
}

TEST_F(ImpatientSensitive, AWarningBeforeItsMessageIsRaisedWhenItsClosedChatOpens)
{
    server().staySilent<GetBatchSpecificChatMessage>();
    SignalLog captured(engine, &ChatEngine::capturedSensitiveInfo);
    const struct
    {
        const char *name;
        quint64 groupId;
        bool hasSession;
    } cases[] = {
        {"a chat with a session", 601, true},
        // The message's push brings the chat's session, after the warning.
        {"a new chat", 602, false},
    };
    for (const auto &[name, groupId, hasSession] : cases) {
        captured.clear();
        const ClusterID closed = Sandbox::Sandbox::addGroup(groupId);
        const Sandbox::Post before{peer, "before"};
        // Receiving a message gives the chat its session. Remembering it on the server only yields
        // the last id and leaves the engine without a session, which the assertion below confirms.
        const quint64 last =
            hasSession ? receive(before, closed)->msgID() : server().remember(closed, before);
        ASSERT_EQ(engine->findSession(closed) != nullptr, hasSession) << name;

        // The pushed message gets the next id but one after the warning's.
        const quint64 target = last + 2;
        const LogCapture log;
        server().warn(closed, target, {{2, 8}});
        ASSERT_TRUE(waitUntil([&] { return log.contains("fetches of messages that had no answer"); }))
            << name;
        ASSERT_EQ(server().say(closed, {peer, "bad words"}), target) << name;
        settle();
        EXPECT_TRUE(isMarked(storedMsg(closed, target))) << name;
        // The message is marked while the chat is closed, but the report has to wait until it
        // opens.
        EXPECT_EQ(captured.count(), 0) << name;

        engine->chatWith(closed, {});
        settle();
        ASSERT_EQ(captured.count(), 1) << name;
        EXPECT_EQ(captured.last(), std::tuple(closed, 8)) << name;
        // Returns to the usual group, so that the chat of this case isn't the open one any more
        // when the next case begins.
        engine->chatWith(group, closed);
    }
}
