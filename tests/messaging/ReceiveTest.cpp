/*
 * Plays a chat server's side and checks what the engine makes of incoming messages: what it
 * stores, which signals it emits and what it asks of the server in turn. A test opens its
 * SignalLog recorders, has the server post something through receive() or say(), and then compares
 * the signals with the stored row. Where timing matters, the answer to a quote request is delayed,
 * withheld or delivered by hand, and settle() marks the point from which the absence of an effect
 * counts as proof. Signal counts add up over a test unless the log is cleared, so the order of the
 * steps is part of what is expected.
 */
#include "IncomingTest.h"

#include "harness/LogCapture.h"
#include "platform/base/IxoLbServerInfo.h"
#include "platform/base/IxoSettings.h"
#include "platform/common/DataBaseEngine.h"
#include "platform/webproxy/FileTransferStatus.h"
#include "transfer/ChatImageFiles.h"
#include "transfer/MediaPaths.h"

#include <QFile>
#include <QSemaphore>

using namespace IxoEngine;
using namespace Testing;
using namespace std::chrono_literals;

using Receive = IncomingTest;

namespace {

// Asks the database directly, not the engine, so a test sees what was really kept for messages the
// client couldn't interpret.
std::vector<UnknownMsgRecord> unknownRecords()
{
    std::vector<UnknownMsgRecord> records;
    DataBaseEngine::instance()->queryUnknownMsgs(records, 0, 100);
    return records;
}

} // namespace

TEST_F(Receive, TextIsStoredAnnouncedNoticedAndShown)
{
    // The logs are opened before anything is received, since a signal emitted earlier would be
    // missing from the counts.
    SignalLog added(engine, &ChatEngine::addSessions);
    SignalLog updated(engine, &ChatEngine::updateSessions);
    SignalLog noticed(engine, &ChatEngine::noticeChatMsg);
    SignalLog shown(engine, &ChatEngine::receiveChatMsg);

    const ChatMsgPtr first = receive({peer, "hello"});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->content(), "hello");
    EXPECT_EQ(first->talkerUID(), peer);
    EXPECT_EQ(first->sentStatus(), SentStatus::Sent);
    receive({peer, "again"});

    // The first message creates the session and counts as added, the second finds it and counts as
    // updated. Notice and showing happen per message, hence 2 and 2.
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(updated.count(), 1);
    EXPECT_EQ(noticed.count(), 2);
    ASSERT_EQ(shown.count(), 2);
    // The signal's second value tells whether the view scrolls to the message: true for a plain
    // text, false for a mute notice.
    EXPECT_TRUE(std::get<1>(shown.at(0)));
    // The session has to point at the newest message, here the second one.
    EXPECT_EQ(engine->findSession(group)->msgID(), std::get<0>(shown.at(1))->msgID());
}

TEST_F(Receive, MentionsOfTheUserOrOfEverybodyMarkIt)
{
    // The last case shows that a list with entries isn't enough: neither peer nor 3003 is the user
    // or MentionAll, so the mark stays off.
    const struct
    {
        std::vector<quint64> mentions;
        bool isMentionMe;
    } cases[] = {
        {{}, false},
        {{own}, true},
        {{MentionAll}, true},
        {{peer, 3003}, false},
    };
    for (const auto &[mentions, isMentionMe] : cases) {
        const ChatMsgPtr msg = receive({peer, "look", ChatMsgType::Text, mentions});
        ASSERT_TRUE(msg);
        EXPECT_EQ(msg->isMentionMe(), isMentionMe) << mentions.size();
        // The list is kept as it was sent, also where it doesn't mark the message.
        EXPECT_EQ(msg->mentions(), mentions);
    }
}

TEST_F(Receive, AMutedOrClosedClusterIsStoredWithoutNoticeOrShowing)
{
    const ClusterID muted = Sandbox::Sandbox::addGroup(501);
    // The flag is set before the first message arrives, because it is consulted while a message is
    // handled.
    ContactsEngine::instance()->getClusterInfo(muted)->userConfig()->setMsgFlags(ClusterUserConfig::MsgFree);
    SignalLog noticed(engine, &ChatEngine::noticeChatMsg);
    SignalLog shown(engine, &ChatEngine::receiveChatMsg);
    SignalLog added(engine, &ChatEngine::addSessions);

    // The message is stored and gets its session although nobody is told of it.
    EXPECT_TRUE(receive({peer, "quiet"}, muted));
    EXPECT_EQ(noticed.count(), 0);
    EXPECT_EQ(shown.count(), 0);
    EXPECT_EQ(added.count(), 1);

    // Notice and showing have separate conditions. Opening the chat in a floating window lets the
    // second message be shown, while the mute flag still holds back its notice. The counts run on
    // from above, so the 1 is the second message alone.
    engine->floatChatWith(muted);
    receive({peer, "floating"}, muted);
    EXPECT_EQ(noticed.count(), 0);
    EXPECT_EQ(shown.count(), 1);
}

TEST_F(Receive, AQuoteOfAStoredMessageIsShownAtOnce)
{
    const ChatMsgPtr quoted = receive({peer, "question"});
    // The fifth field names the quoted message. It is in the store already, so the reply needn't
    // wait and no fetch may go to the server.
    const ChatMsgPtr reply = receive({peer, "answer", ChatMsgType::Text, {}, quoted->msgID()});
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->quoteMsgID(), quoted->msgID());
    EXPECT_TRUE(server().requests<GetBatchSpecificChatMessage>().empty());
}

TEST_F(Receive, AMissingQuoteIsFetchedBeforeTheReplyIsShown)
{
    SignalLog shown(engine, &ChatEngine::receiveChatMsg);
    // The server knows this message but the client has not received it, which is what makes the
    // reply below wait.
    const quint64 quotedId = server().remember(group, {peer, "while you were away"});
    // The delay must be in place before the reply is posted, or the answer could arrive within
    // settle() and the waiting state would never be seen.
    server().delay<GetBatchSpecificChatMessage>();
    const quint64 replyId = server().say(group, {peer, "see above", ChatMsgType::Text, {}, quotedId});
    settle();
    EXPECT_EQ(shown.count(), 0);
    // A waiting reply is held back from the store too, not just from the view.
    EXPECT_FALSE(storedMsg(group, replyId));

    // With the held answer let go, the quoted message is stored and the reply follows. The last
    // message shown is the reply, not the one it quotes.
    server().restore();
    ASSERT_TRUE(shown.waitFor(1));
    EXPECT_TRUE(storedMsg(group, quotedId));
    EXPECT_EQ(std::get<0>(shown.last())->msgID(), replyId);
    EXPECT_EQ(server().requests<GetBatchSpecificChatMessage>().at(0).msgIds, std::vector<quint64>{quotedId});
}

TEST_F(Receive, AQuoteThatNeverComesIsGivenUpOnceAndALateAnswerChangesNothing)
{
    // Shortened so that the test sees the fetch being given up without a long wait.
    IxoChatEngine::intervals().fetchTimeout = 100ms;
    SignalLog shown(engine, &ChatEngine::receiveChatMsg);
    server().staySilent<GetBatchSpecificChatMessage>();
    server().say(group, {peer, "see above", ChatMsgType::Text, {}, 999});
    ASSERT_TRUE(shown.waitFor(1));

    // The late answer carries the sequence of the real request, so it would match the fetch if
    // that were still pending. The count staying at 1 shows that the reply isn't brought out a
    // second time.
    GetBatchSpecificChatMessage::Response late;
    late.clusterId = group.id();
    late.sequence = server().requests<GetBatchSpecificChatMessage>().at(0).GetSequence();
    server().deliver(late);
    settle();
    EXPECT_EQ(shown.count(), 1);
}

TEST_F(Receive, ARecallOrHideThatComesWhileTheReplyWaitsForItsQuoteIsApplied)
{
    SignalLog shown(engine, &ChatEngine::receiveChatMsg);
    const quint64 quotedId = server().remember(group, {peer, "while you were away"});
    server().delay<GetBatchSpecificChatMessage>();
    // Both replies quote the same missing message, so both are still waiting, and absent from the
    // store, when the recall and the hide arrive. The engine has to apply these to messages it
    // can't find in the store yet.
    const quint64 recalled = server().say(group, {peer, "oops", ChatMsgType::Text, {}, quotedId});
    const quint64 hidden = server().say(group, {peer, "rude", ChatMsgType::Text, {}, quotedId});
    server().recall(group, peer, recalled);
    server().hideOrShow(group, 1, hidden, HideShowOperation::Hide);
    settle();
    server().restore();
    ASSERT_TRUE(shown.waitFor(2));

    // The two operations leave different marks: a recalled message is undone, a hidden one is
    // deleted but not undone. Mixing them up while the replies wait would show here.
    EXPECT_TRUE(storedMsg(group, recalled)->isUndone());
    EXPECT_TRUE(storedMsg(group, hidden)->isDeleted());
    EXPECT_FALSE(storedMsg(group, hidden)->isUndone());
}

TEST_F(Receive, ANoticeRemindsOfItselfAlsoWithoutContentId)
{
    SignalLog reminded(engine, &ChatEngine::clusterNoticeRemind);
    SignalLog shown(engine, &ChatEngine::receiveChatMsg);
    LogCapture log;
    // The same notice comes once with a content id and once with 0. Both must remind and be shown,
    // but the one with 0 also leaves a line in the log.
    for (const quint64 contentId : {42, 0}) {
        Sandbox::Post notice{peer, R"({"noticeContent":"Exam on Monday"})", ChatMsgType::Notice};
        notice.contentId = contentId;
        receive(notice);
    }
    ASSERT_EQ(reminded.count(), 2);
    // The reminder carries the text taken out of the JSON, the content id, the cluster's id and
    // the talker.
    EXPECT_EQ(reminded.at(0), std::tuple(QString("Exam on Monday"), qulonglong(42), group.id(), peer));
    EXPECT_EQ(std::get<1>(reminded.at(1)), 0u);
    EXPECT_EQ(log.count("recv a cluster notice but contentid is 0"), 1);
    ASSERT_EQ(shown.count(), 2);
    EXPECT_TRUE(std::get<1>(shown.at(1)));
}

TEST_F(Receive, ANoticeForAnUnknownKindOfClusterIsDroppedAndOneFromAnUnknownAssistantSyncsClusters)
{
    // The counter is shared with the callback because the contacts engine, a singleton, may still
    // hold that callback when this function has returned.
    const auto syncs = std::make_shared<std::atomic_int>(0);
    ContactsEngine::instance()->setBackend({.syncClusters = [syncs] { ++*syncs; }});
    SignalLog added(engine, &ChatEngine::addSessions);
    SignalLog noticed(engine, &ChatEngine::noticeChatMsg);
    Sandbox::Post notice{peer, R"({"noticeContent":"Exam on Monday"})", ChatMsgType::Notice};
    notice.contentId = 1;

    EXPECT_FALSE(receive(notice, ClusterID(900, ClusterType(77))));
    EXPECT_EQ(added.count(), 0);
    // A sync would run on the contacts engine's own thread. Without draining it first, the 0 could
    // merely mean that the sync had not run yet.
    drain(ContactsEngine::instance());
    EXPECT_EQ(syncs->load(), 0);

    const ClusterID assistant(901, ClusterType::Assistant);
    // An assistant is a known kind of cluster even if this one isn't known: its message is stored
    // and gets a session, without a notice, and the cluster list is fetched once to learn about
    // it.
    EXPECT_TRUE(receive(notice, assistant));
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(std::get<0>(added.last()).at(0)->clusterID(), assistant);
    EXPECT_EQ(noticed.count(), 0);
    EXPECT_TRUE(waitUntil([&] { return syncs->load() == 1; }));
}

TEST_F(Receive, ReportsAndTracesAreShownOnlyWhereTheyBelong)
{
    const ClusterID taught = Sandbox::Sandbox::addGroup(501, {}, LessonIdentity::Teacher);
    // The chat is opened so that a report missing from the view is due to its type and not to a
    // closed chat.
    engine->floatChatWith(taught);
    SignalLog shown(engine, &ChatEngine::receiveChatMsg);
    const struct
    {
        ClusterID id;
        quint64 talker;
        ChatMsgType sent;
        // Without a value, the message must not be stored at all.
        std::optional<ChatMsgType> stored;
        bool isShown;
    } cases[] = {
        {group, peer, ChatMsgType::HiddenOwnReport, std::nullopt, false},
        {group, own, ChatMsgType::HiddenOwnReport, ChatMsgType::OwnReport, true},
        {group, peer, ChatMsgType::LessonReport, ChatMsgType::LessonReport, true},
        {taught, peer, ChatMsgType::LessonReport, ChatMsgType::HiddenLessonReport, false},
        {group, peer, ChatMsgType::RecallTip, ChatMsgType::RecallTip, false},
    };
    for (const auto &[id, talker, sent, expected, isShown] : cases) {
        // Cleared for each case, so that the count below belongs to this message alone.
        shown.clear();
        const ChatMsgPtr msg = receive({talker, "{}", sent}, id);
        // The stored type may differ from the sent one. A HiddenOwnReport from the user becomes a
        // visible OwnReport, while the same from peer is dropped; a LessonReport turns into the
        // hidden kind where the user is the teacher.
        EXPECT_EQ(msg ? std::optional(msg->type()) : std::nullopt, expected) << int(sent);
        EXPECT_EQ(shown.count(), isShown ? 1 : 0) << int(sent);
    }
}

TEST_F(Receive, AMuteNoticeDoesNotScrollAndAsksForTheNames)
{
    SignalLog shown(engine, &ChatEngine::receiveChatMsg);
    SignalLog redrawn(engine, &ChatEngine::updateChatMsgs);
    // The notice holds only user ids. It is shown at once and drawn again, under the same message
    // id, when the names have been asked for.
    const ChatMsgPtr msg = receive({1, R"({"OperatorUID":1,"TargetUID":2002})", ChatMsgType::MuteNotice});
    ASSERT_TRUE(shown.waitFor(1));
    EXPECT_FALSE(std::get<1>(shown.last()));
    EXPECT_TRUE(std::get<0>(shown.last())->isWeakUnread());
    ASSERT_TRUE(redrawn.waitFor(1));
    EXPECT_EQ(std::get<0>(redrawn.last()).at(0)->msgID(), msg->msgID());
}

TEST_F(Receive, AttachmentsWriteTheirFilesOnlyInsideTheMediaFolders)
{
    const QByteArray bytes("picture bytes");
    const struct
    {
        ChatMsgType type;
        QString content;
        // Left null where no file may be written. Those ids would lead out of the media folder as
        // path parts: by slashes, by a bare "..", by backslashes (doubled here because JSON
        // escapes them) or by a drive letter.
        QString writtenFile;
    } cases[] = {
        {ChatMsgType::Image, R"({"fileId":"img-1"})",
         IxoChatEngine::chatImages.getChatImageThumbnail("img-1")},
        {ChatMsgType::Voice, R"({"audioID":"voice-1"})", IxoChatEngine::getChatAudioPath("voice-1")},
        {ChatMsgType::Image, R"({"fileId":"../../../escaped"})", {}},
        {ChatMsgType::Image, R"({"fileId":".."})", {}},
        {ChatMsgType::Voice, R"({"audioID":"..\\..\\escaped"})", {}},
        {ChatMsgType::Voice, R"({"audioID":"C:escaped"})", {}},
    };
    SignalLog shown(engine, &ChatEngine::receiveChatMsg);
    for (const auto &[type, content, writtenFile] : cases) {
        const ChatMsgPtr msg = receive({peer, content, type, {}, 0, bytes});
        ASSERT_TRUE(msg) << content.toStdString();
        if (!writtenFile.isNull()) {
            QFile file(writtenFile);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << writtenFile.toStdString();
            EXPECT_EQ(file.readAll(), bytes);
        }
    }
    // An id that can't serve as a file name costs the message its file, not its place in the chat:
    // all six are shown.
    EXPECT_EQ(shown.count(), std::ssize(cases));
    EXPECT_EQ(filesOutsideMedia(), QStringList());
}

TEST_F(Receive, FilesAreSharedAndAVideoKeepsItsCover)
{
    // The bytes sent along with a video are its cover. The ending is in capitals, so recognising a
    // video must not depend on case.
    const ChatMsgPtr msg =
        receive({peer, R"({"fileName":"clip.MOV","authorUid":"0"})", ChatMsgType::File, {}, 0, "cover"});
    ASSERT_TRUE(msg);
    EXPECT_TRUE(FileTransferStatusOp::hasStatus(msg->decodeFromExtra("transferState", 0).toInt(),
                                                FileTransferStatus::ShareComplete))
        << msg->extra().toStdString();
    QFile cover(
        IxoChatEngine::chatImages.getChatImageThumbnail(msg->decodeFromExtra("coverImageId").toString()));
    ASSERT_TRUE(cover.open(QIODevice::ReadOnly));
    EXPECT_EQ(cover.readAll(), "cover");

    // An invalid variant means that no cover id was written for a file that isn't a video.
    const ChatMsgPtr plain = receive({peer, R"({"fileName":"notes.txt"})", ChatMsgType::File});
    EXPECT_FALSE(plain->decodeFromExtra("coverImageId").isValid());
}

TEST_F(Receive, AttachmentsOfUnknownTypeAreKeptForALaterVersion)
{
    // The message is stored as Unknown, while the number 15 and the raw bytes go into a separate
    // record, from which it can be interpreted later.
    const ChatMsgPtr unknown = receive({peer, "{}", ChatMsgType(15), {}, 0, "body"});
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->type(), ChatMsgType::Unknown);
    // A talker of 0 doesn't make a known type unknown, and it adds no record, as the size of 1
    // below confirms.
    const ChatMsgPtr fromNobody = receive({0, R"({"fileId":"x"})", ChatMsgType::Image});
    EXPECT_EQ(fromNobody->type(), ChatMsgType::Image);

    std::vector<UnknownMsgRecord> records = unknownRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].msgID, unknown->msgID());
    EXPECT_EQ(records[0].msgType, ChatMsgType(15));
    EXPECT_EQ(records[0].source, UnknownMsgRecord::Source::Attachment);
    EXPECT_EQ(records[0].command, MessageCode::Attachment);
    // The body is kept with its length in front, as four bytes with the highest first: 0 0 0 4,
    // then "body". The size 8 is given explicitly because the literal starts with zero bytes, at
    // which a plain C string would end.
    EXPECT_EQ(records[0].data, QByteArray("\0\0\0\4body", 8));

    // On a test server, messages from the configured user are treated as unknown even if their
    // type is known, so an image now adds the second record.
    IxoLbServerInfo::setTestServer(true);
    IxoSettings::instance()->setBackgroundConfig("UnknowMsgSourceUid", peer);
    EXPECT_EQ(receive({peer, R"({"fileId":"y"})", ChatMsgType::Image})->type(), ChatMsgType::Unknown);
    EXPECT_EQ(unknownRecords().size(), 2u);
}

TEST_F(Receive, ANameRefreshThatIsAnsweredAfterReleaseDoesNothing)
{
    // Both are shared with the callback, which runs on the contacts engine's thread and may
    // outlast this function's locals.
    const auto answer = std::make_shared<QSemaphore>();
    const auto asked = std::make_shared<std::atomic_bool>(false);
    ContactsEngine::instance()->setBackend(
        {.loadCluster = [answer, asked](const ClusterID &, const std::vector<quint64> &uids) {
            // Other loads pass through. Only the one for user 1, the operator named in the notice,
            // is held.
            if (uids != std::vector<quint64>{1})
                return;
            *asked = true;
            // Keeps the contacts thread inside the request. The flag is set before this, so once
            // the test sees it, the refresh is known to be under way.
            answer->acquire();
        }});
    server().say(group, {1, R"({"OperatorUID":1})", ChatMsgType::MuteNotice});
    ASSERT_TRUE(waitUntil([&] { return asked->load(); }));

    // The order is the point: the engine goes first, then the answer is let through, and drain()
    // makes sure that it has run before the test ends. There is nothing to compare; the test
    // passes if the late answer touches nothing that is gone.
    ChatEngine::release();
    answer->release();
    drain(ContactsEngine::instance());
}
