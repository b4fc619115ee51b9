/*
 * Hands pages of message history to a running engine and checks which rows it stores and which
 * signals it sends. Two helpers build records, and the fixture's deliver() wraps them in a page,
 * passes it to the sandbox server and lets the engine settle, so that stores and signal logs can
 * be read right after. The group is open in the main chat from the start. Where a page quotes
 * messages that it lacks, the engine has to fetch them first, and some tests hold that fetch or
 * leave it unanswered.
 */
#include "IncomingTest.h"

#include "harness/LogCapture.h"
#include "platform/common/DataBaseEngine.h"
#include "sandbox/chat/Bodies.h"

using namespace IxoEngine;
using namespace Testing;
using namespace std::chrono_literals;
namespace Bodies = Sandbox::Bodies;

namespace {

// The text goes through ChatMsg, so the body holds the JSON that ChatMsg itself writes for the
// server. Times follow the ids: record 10 is dated 1'700'000'010 and record 11 a second later.
MessageRecord textRecord(quint64 msgId, quint64 talker, const char *text, quint64 quoteMsgId = 0)
{
    ChatMsg msg;
    msg.setContent(QString::fromUtf8(text));
    return {msgId, talker, MessageCode::Text,
            Bodies::text(quoteMsgId, msg.toSvrJsonString().toStdString(), {}, {}),
            1'700'000'000 + qint32(msgId)};
}

// The warning comes from talker 0 and names its target by server id. Of its two pairs the tests
// expect the second value to be reported: a 9 among the captured infos would mean that the pair
// under 1 was taken.
MessageRecord warningRecord(quint64 msgId, quint64 target, quint32 type)
{
    return {msgId, 0, MessageCode::SensitiveWarning, Bodies::warning(target, {{1, 9}, {2, type}}),
            1'700'000'000 + qint32(msgId)};
}

} // namespace

class History : public IncomingTest
{
protected:
    using Page = GetForwardChatInGroup::Response;

    /// Delivers a fragment of a page of \a id as the answer to \a key.
    void deliver(const std::vector<MessageRecord> &records, const ClusterID &id = {},
                 quint16 fragmentIndex = 0, quint16 fragmentNum = 1, quint32 key = 77)
    {
        Page page;
        // An id of 0, as the default argument has, stands for the fixture's own group.
        page.clusterId = (id.id() == 0 ? group : id).id();
        page.sequence = key;
        page.locateMsgId = 500;
        page.expectedMsgNum = 20;
        page.fragmentIndex = fragmentIndex;
        page.fragmentNum = fragmentNum;
        page.setRecords(records);
        server().deliver(page);
        settle();
    }
};

TEST_F(History, PagesComeFromBothDirections)
{
    for (int i = 0; i < 5; ++i)
        server().remember(group, {peer, QString("old %1").arg(i)});
    SignalLog answered(engine, &ChatEngine::responseChatMsgs);

    // The signal gives the two flags in the reverse order of the call: false, true here comes back
    // as true, false, together with the number that this call returns.
    const uint before = engine->requestChatMsg(group, 0, 3, false, true);
    const uint after = engine->requestChatMsg(group, 1, 10, true, false);
    settle();
    ASSERT_EQ(answered.count(), 2);
    EXPECT_EQ(answered.at(0), std::tuple(group, qulonglong(0), uchar(3), true, false, before));
    EXPECT_EQ(answered.at(1), std::tuple(group, qulonglong(1), uchar(10), false, true, after));

    std::vector<ChatMsgPtr> stored;
    engine->queryChatMsgs(group, stored, 10, 0);
    // Up to 3 and up to 10 messages are asked for, but the server remembers 5, so exactly those 5
    // rows may be there.
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_EQ(stored.back()->content(), "old 4");
    EXPECT_EQ(server().requests<GetForwardChatInGroup>().size(), 1u);
    EXPECT_EQ(server().requests<GetBackwardChatInGroup>().size(), 1u);
}

TEST_F(History, EachFragmentIsStoredAndOnlyTheLastOfAnOpenChatIsAnnounced)
{
    SignalLog answered(engine, &ChatEngine::responseChatMsgs);
    for (quint16 fragment = 0; fragment < 3; ++fragment) {
        deliver({textRecord(10 + fragment, peer, "part")}, {}, fragment, 3);
        EXPECT_TRUE(storedMsg(group, 10 + fragment));
        // Fragments 0, 1 and 2 bring messages 10, 11 and 12. Each is stored on arrival, but the
        // page counts as answered only with index 2, the last of 3.
        EXPECT_EQ(answered.count(), fragment == 2 ? 1 : 0);
    }

    const ClusterID closed = Sandbox::Sandbox::addGroup(501);
    deliver({textRecord(10, peer, "closed")}, closed);
    EXPECT_TRUE(storedMsg(closed, 10));
    EXPECT_EQ(answered.count(), 1);
}

TEST_F(History, AFloatingChatHearsOfItsPageAndAClosedOneOnlyOfASensitiveCapture)
{
    SignalLog answered(engine, &ChatEngine::responseChatMsgs);
    SignalLog captured(engine, &ChatEngine::capturedSensitiveInfo);
    const ClusterID floating = Sandbox::Sandbox::addGroup(502);
    engine->floatChatWith(floating);
    deliver({textRecord(10, peer, "seen aside")}, floating);
    ASSERT_EQ(answered.count(), 1);
    EXPECT_EQ(std::get<0>(answered.last()), floating);

    const ClusterID closed = Sandbox::Sandbox::addGroup(503);
    // Message 41 warns about 40 with type 6. The chat is neither open nor floating, so the count
    // of answered pages stays at 1 while the capture is still reported.
    deliver({textRecord(40, peer, "bad words"), warningRecord(41, 40, 6)}, closed);
    EXPECT_EQ(answered.count(), 1);
    ASSERT_EQ(captured.count(), 1);
    EXPECT_EQ(captured.last(), std::tuple(closed, 6));
}

TEST_F(History, AFaultyPageIsLostWithOneWarning)
{
    SignalLog answered(engine, &ChatEngine::responseChatMsgs);
    LogCapture log;
    Page page;
    page.clusterId = group.id();
    page.responseCode = 5;
    server().deliver(page);
    settle();
    EXPECT_EQ(answered.count(), 0);
    EXPECT_EQ(log.count("response fault: 5 (0x5, a code the client doesn't know)"), 1);
}

TEST_F(History, ARecordThatEndsEarlyIsLeftOutAndThePageGoesOn)
{
    SignalLog answered(engine, &ChatEngine::responseChatMsgs);
    QByteArray image = Bodies::attachment(0, 1, R"({"msgContent":"{\"fileId\":\"cut\"}"})", "jpeg", "");
    // The attachment's body loses its last three bytes, and record 12 is nothing but three 0xff
    // bytes. Neither failure may reach beyond its own record: 13 comes after them and is stored.
    image.chop(3);
    deliver({textRecord(10, peer, "before"),
             {11, peer, MessageCode::Attachment, image, 1},
             {12, peer, MessageCode::Text, QByteArray(3, '\xff'), 1},
             textRecord(13, peer, "after")});
    EXPECT_EQ(answered.count(), 1);
    EXPECT_TRUE(storedMsg(group, 10));
    EXPECT_FALSE(storedMsg(group, 11));
    EXPECT_FALSE(storedMsg(group, 12));
    EXPECT_TRUE(storedMsg(group, 13));
    EXPECT_EQ(files(), QStringList());
}

TEST_F(History, MissingQuotesAreFetchedOnceBeforeThePageIsAnnounced)
{
    SignalLog answered(engine, &ChatEngine::responseChatMsgs);
    const quint64 missing = server().remember(group, {peer, "quoted twice"});
    server().delay<GetBatchSpecificChatMessage>();
    // Message 21 quotes 20, which the same page brings, so nothing is fetched for it. Messages 22
    // and 23 both quote the missing one, which makes one id in one request.
    deliver({textRecord(20, peer, "in the page"), textRecord(21, peer, "quotes the page", 20),
             textRecord(22, peer, "quotes the server", missing), textRecord(23, peer, "so do I", missing)});
    EXPECT_EQ(answered.count(), 0);

    server().restore();
    ASSERT_TRUE(answered.waitFor(1));
    const auto fetches = server().requests<GetBatchSpecificChatMessage>();
    ASSERT_EQ(fetches.size(), 1u);
    EXPECT_EQ(fetches[0].msgIds, std::vector<quint64>{missing});
    EXPECT_TRUE(storedMsg(group, missing));
}

TEST_F(History, ARecallThatComesWhileThePageWaitsForItsQuotesIsApplied)
{
    SignalLog answered(engine, &ChatEngine::responseChatMsgs);
    const quint64 missing = server().remember(group, {peer, "quoted"});
    server().delay<GetBatchSpecificChatMessage>();
    deliver(
        {textRecord(20, peer, "oops"), textRecord(21, peer, "rude"), textRecord(22, peer, "see", missing)});
    // Both commands name messages whose page is still held back by the fetch. They must not be
    // lost when the page is finished; 22 shows that nothing else is recalled.
    server().recall(group, peer, 20);
    server().hideOrShow(group, 1, 21, HideShowOperation::Hide);
    settle();
    server().restore();
    ASSERT_TRUE(answered.waitFor(1));
    EXPECT_TRUE(storedMsg(group, 20)->isUndone());
    EXPECT_TRUE(storedMsg(group, 21)->isDeleted());
    EXPECT_FALSE(storedMsg(group, 22)->isUndone());
}

TEST_F(History, AFetchThatNeverAnswersGivesThePageUpOnce)
{
    IxoChatEngine::intervals().fetchTimeout = 100ms;
    SignalLog answered(engine, &ChatEngine::responseChatMsgs);
    server().staySilent<GetBatchSpecificChatMessage>();
    deliver({textRecord(30, peer, "quotes nothing known", 999)});
    ASSERT_TRUE(answered.waitFor(1));

    GetBatchSpecificChatMessage::Response late;
    late.clusterId = group.id();
    // The late answer bears the fetch's own sequence, yet the timeout has announced the page
    // already, and it must not be announced twice.
    late.sequence = server().requests<GetBatchSpecificChatMessage>().at(0).GetSequence();
    server().deliver(late);
    settle();
    EXPECT_EQ(answered.count(), 1);
}

TEST_F(History, WarningsMarkOtherMembersMessagesAndReportTheLastLevelTwoMatch)
{
    SignalLog captured(engine, &ChatEngine::capturedSensitiveInfo);
    SignalLog tipped(engine, &ChatEngine::updateFraudComplaintsTip);
    const quint64 fetched = server().remember(group, {peer, "elsewhere"});
    deliver({textRecord(40, peer, "bad words"), warningRecord(41, 40, 6), textRecord(42, own, "my bad words"),
             warningRecord(43, 42, 7), warningRecord(44, fetched, 8)});

    // Only the 6 of warning 41 has been reported at this point: 43 concerns the user's own
    // message, and 44 one that the page doesn't hold.
    ASSERT_EQ(captured.count(), 1);
    EXPECT_EQ(captured.last(), std::tuple(group, 6));
    ASSERT_TRUE(tipped.waitFor(2));
    EXPECT_TRUE(storedMsg(group, 40)->decodeFromExtra("IsSensitiveMsg").toBool());
    EXPECT_TRUE(storedMsg(group, fetched)->decodeFromExtra("IsSensitiveMsg").toBool());
    EXPECT_FALSE(storedMsg(group, 42)->decodeFromExtra("IsSensitiveMsg").isValid());
    EXPECT_EQ(storedMsg(group, 41)->type(), ChatMsgType::SensitiveWarning);
}

TEST_F(History, AnUnknownRecordIsStoredAndKeptForALaterVersion)
{
    // The engine doesn't know this code, so it keeps the record twice: as a message row of type
    // Unknown and, with its code and the 6 bytes of "future", among the unknown records.
    deliver({{50, peer, 0x03060070, "future", 1}});
    EXPECT_EQ(storedMsg(group, 50)->type(), ChatMsgType::Unknown);
    std::vector<UnknownMsgRecord> records;
    DataBaseEngine::instance()->queryUnknownMsgs(records, 0, 10);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].source, UnknownMsgRecord::Source::Record);
    EXPECT_EQ(records[0].command, 0x03060070u);
    EXPECT_EQ(records[0].length, 6u);
}

TEST_F(History, ThePinnedMessageIsAnnouncedAgainWithTheLastFragment)
{
    ContactsEngine::instance()->setTopMessage(group, 60, 1);
    settle();
    SignalLog pinned(engine, &ChatEngine::messageToTopChatMsg);
    deliver({textRecord(60, peer, "pinned")});
    ASSERT_EQ(pinned.count(), 1);
    EXPECT_EQ(std::get<0>(pinned.last())->msgID(), 60u);
    EXPECT_TRUE(std::get<1>(pinned.last()));
}

TEST_F(History, UnreadDiagnosticsAreWrittenOnlyWhenAskedFor)
{
    LogCapture log;
    deliver({textRecord(70, peer, "a")});
    EXPECT_EQ(log.count("[IM_UNREAD_DIAG] history"), 0);
    // The variable counts as set even with an empty value, and the engine looks at it while it
    // runs. Two records then give two lines, where the page before gave none.
    qputenv("IXO_IM_UNREAD_DIAGNOSTICS", "");
    deliver({textRecord(71, peer, "b"), textRecord(72, peer, "c")});
    qunsetenv("IXO_IM_UNREAD_DIAGNOSTICS");
    EXPECT_EQ(log.count("[IM_UNREAD_DIAG] history"), 2);
}
