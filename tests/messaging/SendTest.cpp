/*
 * Follows outgoing messages from the send call to their end, whether acknowledged, refused, timed
 * out or unable to leave at all. A test tells the server how to treat requests (delay, silence,
 * refusal), sends or resends, and compares the stored row with the signals, the tracking events
 * and the requests that arrived. Time-outs come from sweepAt(), which shifts the clock and runs
 * the sweep that otherwise would wait an hour; a shifted clock stays shifted, so loops set it
 * back. A server's mode lasts until it is changed, which makes the place of restore() matter:
 * before a resend it lets the new try succeed, after one it releases an answer held so far.
 */
#include "OutgoingTest.h"

#include "async/Post.h"
#include "harness/LogCapture.h"
#include "platform/base/IxoTrack.h"
#include "platform/common/DataBaseEngine.h"
#include "platform/contacts/SchoolChartManager.h"

#include <QFile>
#include <QSemaphore>

#include <optional>
#include <utility>

using namespace IxoEngine;
using namespace Testing;
using namespace std::chrono_literals;

using Send = OutgoingTest;

TEST_F(Send, TextIsShownSentAcknowledgedAndTracked)
{
    // The chat is opened first, as the message is to be shown in it.
    engine->chatWith(group, {});
    SignalLog shown(engine, &ChatEngine::receiveChatMsg);
    SignalLog sent(engine, &ChatEngine::msgSendSuccess);
    SignalLog tracked(IxoTrack::instance(), &IxoTrack::tracked);

    // Holding the answer back leaves time to look at the message while it is still being sent.
    server().delay<ChatInGroup>();
    quint64 localId = 0;
    // The list contains 0, which means everybody, as the tracked label below confirms. It makes
    // the single names pointless, so {5, 0, 7} leaves as {0}.
    engine->sentTextChatMsg(group, "hello", {5, 0, 7}, 0, {}, &localId);
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(stored(group, localId)->sentStatus(), SentStatus::Sending);
    const ChatInGroup request = server().requests<ChatInGroup>().at(0);
    // The request carries the local id, by which the answer finds its message. The server's own id
    // isn't known before that answer.
    EXPECT_EQ(request.chatSequence, localId);
    EXPECT_EQ(request.mentions, std::vector<quint64>{0});

    server().restore();
    ASSERT_TRUE(tracked.waitFor(1));
    EXPECT_EQ(sent.count(), 1);
    const ChatMsgPtr msg = stored(group, localId);
    EXPECT_EQ(msg->sentStatus(), SentStatus::Sent);
    EXPECT_NE(msg->msgID(), 0u);
    // The session must take over the id given by the server, or it would go on pointing at a
    // message without one.
    EXPECT_EQ(engine->findSession(group)->msgID(), msg->msgID());

    const auto [event, properties] = tracked.last();
    EXPECT_EQ(event, "SendMessage");
    EXPECT_EQ(properties["msg_type"].toString(), "文本—含@所有人");
    EXPECT_TRUE(properties["is_success"].toBool());
}

TEST_F(Send, MutedSenderFailsAtOnceAndCanResend)
{
    SignalLog failed(engine, &ChatEngine::msgSendFailure);
    SignalLog timedOut(engine, &ChatEngine::msgSendTimeout);
    server().refuse<ChatInGroup>(ResponseCode::MemberMuted);
    ChatMsgPtr msg = sendText(group);
    // A refusal ends the send, so a sweep one minute later finds nothing left to time out.
    sweepAt(1min);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(timedOut.count(), 0);
    EXPECT_EQ(msg->sentStatus(), SentStatus::Failed);
    // The server's code is kept with the message, so the reason is still there after the signal
    // has passed.
    EXPECT_EQ(msg->decodeFromExtra("errorCode", 0).toUInt(), ResponseCode::MemberMuted);

    server().restore();
    // Read before the resend, which gives the message a new time.
    const auto firstTime = msg->time();
    EXPECT_EQ(engine->resendMsg(msg), 0);
    settle();
    // The resent message keeps its local id, so the same row goes from failed to sent instead of a
    // second one appearing.
    const ChatMsgPtr resent = stored(group, msg->localID());
    EXPECT_EQ(resent->sentStatus(), SentStatus::Sent);
    EXPECT_GT(resent->time(), firstTime);
    EXPECT_FALSE(resent->isDeleted());
}

/// The host's copy of a failed message is older than what the store holds: a resend moves the stored message,
/// with the translation and the played mark written since, as sent again or, in a chat that can't be used, as
/// failed again.
TEST_F(Send, AResendOfAStaleCopyKeepsWhatWasStoredSince)
{
    const ClusterID dissolved = Sandbox::Sandbox::addGroup(501);
    // A chat that can't be used makes the resend return -1 and end as failed without a request.
    Sandbox::Sandbox::changeCluster(dissolved, [](auto &cluster) { cluster.valid = false; });

    for (const auto &[name, id, result, status] :
         {std::tuple{"sent again", group, 0, SentStatus::Sent},
          std::tuple{"failed again", dissolved, -1, SentStatus::Failed}}) {
        SCOPED_TRACE(name);
        const ChatMsgPtr failed = sampleMessage(id, 0, Sandbox::Sandbox::ownUid);
        failed->setSentStatus(SentStatus::Failed);
        ChatMsgPtr copy = addMessage(failed);
        // A second object for the same row. The played mark and the translation are written
        // through it and by local id, so that the first copy stays behind the store.
        ChatMsgPtr other = stored(id, copy->localID());
        ASSERT_TRUE(engine->setIsPlayedStatus(other, true));
        ASSERT_TRUE(engine->updateChatMsgExtra(id, copy->localID(), "translated", "Hallo"));
        // A later message, so that the failed one is no longer at the bottom and its move can be
        // seen.
        addMessage(sampleMessage(id, 900));

        // The answer is held so that the position is checked right after the resend, before an
        // acknowledgement could have a part in it.
        server().delay<ChatInGroup>();
        EXPECT_EQ(engine->resendMsg(copy), result);
        std::vector<ChatMsgPtr> page;
        engine->queryChatMsgs(id, page, 20, 0);
        // Gives a message's place in the page. The page runs towards the newest, so the larger
        // index is nearer to the bottom.
        const auto at = [&](const auto &matches) {
            return std::ranges::find_if(page, matches) - page.begin();
        };
        EXPECT_GT(at([&](const ChatMsgPtr &msg) { return msg->localID() == copy->localID(); }),
                  at([](const ChatMsgPtr &msg) { return msg->msgID() == 900; }))
            << "it moved to the bottom";
        server().restore();
        settle();
        // Read afresh from the store: had the stale copy been written back whole, the mark and the
        // translation would be gone.
        const ChatMsgPtr row = stored(id, copy->localID());
        EXPECT_EQ(row->sentStatus(), status);
        EXPECT_TRUE(row->decodeFromExtra("IsPlayed").toBool());
        EXPECT_EQ(row->translated(), "Hallo");
        EXPECT_FALSE(row->isDeleted());
    }
}

TEST_F(Send, OnlyAMutedOrBannedSenderFailsAtOnce)
{
    // Each case holds the answer code, the reason expected in the tracking event, and the code as
    // the log words it, in decimal, in hex and in words. Code 1 stands for those the client
    // doesn't know.
    for (const auto &[code, reason, logged] :
         {std::tuple{ResponseCode::ClusterMuted, "禁言", "50724886 (0x3060016, the cluster is muted)"},
          std::tuple{ResponseCode::MemberMuted, "禁言",
                     "50724887 (0x3060017, the sender is muted in the cluster)"},
          std::tuple{ResponseCode::AccountBanned, "封号", "50724888 (0x3060018, the account is banned)"},
          std::tuple{quint32(1), "断网", "1 (0x1, a code the client doesn't know)"}}) {
        // The previous round left the clock a minute ahead, and this round's time-out has to start
        // from the real time again.
        IxoTime::setOffset({});
        const LogCapture log;
        SignalLog failed(engine, &ChatEngine::msgSendFailure);
        SignalLog timedOut(engine, &ChatEngine::msgSendTimeout);
        SignalLog tracked(IxoTrack::instance(), &IxoTrack::tracked);
        server().refuse<ChatInGroup>(code);
        const ChatMsgPtr msg = sendText(group);
        server().restore();

        // An unknown code is logged but doesn't end the send. With code 1 there is no failure
        // signal, the message stays Sending and has no errorCode, and only the sweep ends it, with
        // one time-out. With the other three the failure comes at once and the sweep finds
        // nothing.
        const bool failsAtOnce = code != 1;
        EXPECT_EQ(failed.count(), failsAtOnce ? 1 : 0) << code;
        EXPECT_EQ(msg->sentStatus(), failsAtOnce ? SentStatus::Failed : SentStatus::Sending) << code;
        EXPECT_EQ(msg->decodeFromExtra("errorCode", 0).toUInt(), failsAtOnce ? code : 0) << code;
        sweepAt(1min);
        EXPECT_EQ(timedOut.count(), failsAtOnce ? 0 : 1) << code;
        EXPECT_EQ(stored(group, msg->localID())->sentStatus(), SentStatus::Failed) << code;
        // Either way a send is tracked once, when it ends. The unknown code isn't tracked as a
        // refusal but with the reason of a time-out, a lost connection.
        ASSERT_EQ(tracked.count(), 1) << code;
        EXPECT_EQ(std::get<1>(tracked.last()).value("fail_reason").toString(), reason) << code;
        EXPECT_EQ(log.warningCount(QStringLiteral("error code: ") + logged), 1) << code;
    }
}

TEST_F(Send, TimeOutCountsFromTheRequestAndALateAnswerRevives)
{
    SignalLog timedOut(engine, &ChatEngine::msgSendTimeout);
    server().delay<ChatInGroup>();
    // A message that was already stored as unfinished before its request goes out.
    ChatMsgPtr old = addMessage(sampleMessage(group, 0, Sandbox::Sandbox::ownUid));
    old->setSentStatus(SentStatus::Sending);
    engine->resendMsg(old, true);

    // Right after the request nothing is due, however old the message is; with the clock 30
    // seconds on, it is.
    sweepAt(0s);
    EXPECT_EQ(timedOut.count(), 0);
    sweepAt(30s);
    EXPECT_EQ(timedOut.count(), 1);
    EXPECT_EQ(stored(group, old->localID())->sentStatus(), SentStatus::Failed);

    // The held answer arrives when the message already counts as failed. It is an acknowledgement,
    // so it still turns the row into Sent.
    server().restore();
    settle();
    EXPECT_EQ(stored(group, old->localID())->sentStatus(), SentStatus::Sent);
}

TEST_F(Send, ARefusalAfterTheTimeOutEndsNothingAgain)
{
    SignalLog timedOut(engine, &ChatEngine::msgSendTimeout);
    SignalLog failed(engine, &ChatEngine::msgSendFailure);
    // With no answer of the server's own, the refusal built below is the only one that arrives.
    server().staySilent<ChatInGroup>();
    const ChatMsgPtr msg = sendText(group);
    sweepAt(1min);
    ASSERT_EQ(timedOut.count(), 1);

    GroupChatRecvAckResponse late;
    late.clusterId = group.id();
    late.clusterType = quint16(group.type());
    // The local id is enough for the refusal to find its message, so it is ignored because the
    // send has ended and not because it matches nothing.
    late.chatSequence = msg->localID();
    late.chatRspCode = ResponseCode::MemberMuted;
    server().deliver(late);
    settle();

    // Unlike a late acknowledgement, a late refusal changes nothing: no second signal, and no
    // error code added to the message that timed out.
    EXPECT_EQ(failed.count(), 0);
    const ChatMsgPtr now = stored(group, msg->localID());
    EXPECT_EQ(now->sentStatus(), SentStatus::Failed);
    EXPECT_FALSE(now->decodeFromExtra(ExtraKey::ErrorCode, QVariant()).isValid());
}

/// A send is known by its message's local id, which every try shares: the late answer to a try that timed out
/// ends the try that waits, and that try's own answer then finds its message delivered.
TEST_F(Send, ALateAnswerToATimedOutTryEndsTheSendOfItsMessageOnce)
{
    using Sequence = Sandbox::ChatServer::AnswerSequence;
    // The cases differ only in the sequence number the server puts into its answers. As that
    // number may be missing, repeated or that of another send, the outcome must be the same in all
    // five: the local id decides.
    const struct
    {
        const char *name;
        Sequence server;
        /// Of the first try, and of another message's send.
        std::function<quint32(const ChatInGroup &, const ChatInGroup &)> lateSequence;
    } cases[] = {
        {"echoed", Sequence::Echo,
         [](const ChatInGroup &first, const ChatInGroup &) { return first.GetSequence(); }},
        {"none", Sequence::None, [](const ChatInGroup &, const ChatInGroup &) { return 0u; }},
        {"the server's own, which names another message's send", Sequence::Own,
         [](const ChatInGroup &, const ChatInGroup &other) { return other.GetSequence(); }},
        {"always the same of the server's", Sequence::Same,
         [](const ChatInGroup &, const ChatInGroup &) { return Sandbox::ChatServer::sameSequence; }},
        {"always 1, a number of the engine's", Sequence::One,
         [](const ChatInGroup &, const ChatInGroup &) { return 1u; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        IxoTime::setOffset({});
        server().answerWith(c.server);
        // Another message's send, so that there is a foreign sequence number for the late answer
        // to carry.
        sendText(group);
        const ChatInGroup other = server().requests<ChatInGroup>().back();
        SignalLog sent(engine, &ChatEngine::msgSendSuccess);
        SignalLog timedOut(engine, &ChatEngine::msgSendTimeout);
        server().staySilent<ChatInGroup>();
        ChatMsgPtr msg = sendText(group);
        // Requests pile up over the rounds, so the latest one is taken from the back.
        const ChatInGroup first = server().requests<ChatInGroup>().back();
        sweepAt(1min);
        ASSERT_EQ(timedOut.count(), 1);

        // Holds the second try's own answer, so that the hand-made one for the first try arrives
        // before it.
        server().delay<ChatInGroup>();
        ASSERT_EQ(engine->resendMsg(msg), 0);
        GroupChatRecvAckResponse late;
        late.clusterId = group.id();
        late.clusterType = quint16(group.type());
        late.chatSequence = msg->localID();
        late.sequence = c.lateSequence(first, other);
        // An id the test chooses itself, to tell which of the two answers gave the message its id.
        late.msgId = 7001;
        server().deliver(late);
        settle();
        // The late answer reaches the message while the second try is waiting and ends that one as
        // delivered.
        EXPECT_EQ(sent.count(), 1);
        EXPECT_EQ(stored(group, msg->localID())->msgID(), 7001u);
        EXPECT_EQ(stored(group, msg->localID())->sentStatus(), SentStatus::Sent);

        // Now the second try's own answer comes too. It must neither announce the message again
        // nor replace 7001. The sweep after it shows that nothing was left waiting, as the number
        // of time-outs stays at 1.
        server().restore();
        settle();
        sweepAt(2min);
        EXPECT_EQ(sent.count(), 1);
        EXPECT_EQ(timedOut.count(), 1);
        EXPECT_EQ(stored(group, msg->localID())->msgID(), 7001u);
    }
    server().answerWith(Sequence::Echo);
}
TEST_F(Send, AReceiverMayResendFromInsideTheTimeOutSignal)
{
    server().staySilent<ChatInGroup>();
    const ChatMsgPtr msg = sendText(group);
    // The server answers again before the sweep runs, so the resend made inside the signal can
    // succeed.
    server().restore();
    // Without a receiver object, Qt calls the lambda directly in the emitting thread. The resend
    // therefore happens in the middle of the sweep that is ending the first send, and the sweep
    // has to bear its list of sends changing under it.
    QObject::connect(engine, &ChatEngine::msgSendTimeout,
                     [this](ChatMsgPtr late) { engine->resendMsg(late); });
    sweepAt(1min);
    settle();
    EXPECT_EQ(stored(group, msg->localID())->sentStatus(), SentStatus::Sent);
}

/// The tracking of the time-out comes before the failure is stored: a resend made there would have its
/// sending state overwritten by the old end.
TEST_F(Send, AResendWaitsUntilTheEndOfTheFirstSendIsStored)
{
    SignalLog timedOut(engine, &ChatEngine::msgSendTimeout);
    server().staySilent<ChatInGroup>();
    ChatMsgPtr msg = sendText(group);
    server().restore();
    // Stays empty until the resend has been tried, which tells a refusal (-1) from a handler that
    // never ran.
    std::optional<int> whileEnding;
    // The direct connection matters: queued, the resend would run after the end had been stored
    // and would miss the moment under test.
    const QMetaObject::Connection connection = QObject::connect(
        IxoTrack::instance(), &IxoTrack::tracked, engine,
        [&](const QString &, const QVariantMap &properties) {
            // Reacts just once, and only to the failure. The later, successful send is tracked as
            // well and must not cause another resend.
            if (!whileEnding && !properties.value("is_success").toBool())
                whileEnding = engine->resendMsg(msg);
        },
        Qt::DirectConnection);
    sweepAt(1min);
    // The lambda refers to locals of this function, and the resend further down is to be made by
    // the test alone.
    QObject::disconnect(connection);
    // While the first send is being ended, it still holds the message, so the resend is turned
    // away with -1 instead of starting a state that the old end would overwrite.
    EXPECT_EQ(whileEnding, -1);
    EXPECT_EQ(timedOut.count(), 1);
    EXPECT_EQ(stored(group, msg->localID())->sentStatus(), SentStatus::Failed);

    // Once the sweep has returned, the same call on the same message is accepted.
    EXPECT_EQ(engine->resendMsg(msg), 0);
    settle();
    EXPECT_EQ(stored(group, msg->localID())->sentStatus(), SentStatus::Sent);
    EXPECT_EQ(timedOut.count(), 1);
}

TEST_F(Send, InvalidClusterGetsAFailedMessageAndATip)
{
    // Three ways for a chat to be unusable: the group is dissolved, the user is no longer a
    // member, or the single chat has ended. Each has a tip of its own.
    const ClusterID dissolved = Sandbox::Sandbox::addGroup(501);
    Sandbox::Sandbox::changeCluster(dissolved, [](auto &cluster) { cluster.valid = false; });
    leave(group);
    const ClusterID ended = Sandbox::Sandbox::addSingleChat(502, Sandbox::Sandbox::peerUid, false);

    for (const auto &[id, tip] : {std::pair{ended, R"({"type":100})"}, std::pair{group, R"({"type":101})"},
                                  std::pair{dissolved, R"({"type":102})"}}) {
        engine->chatWith(id, {});
        // Opened anew for each chat, so that the indices below start at 0.
        SignalLog shown(engine, &ChatEngine::receiveChatMsg);
        engine->sentTextChatMsg(id, "hello");
        engine->sentRichTextChatMsg(id, ChatMsgType::RichText, "{}");
        // Each of the two sends shows the failed message and then the tip, which makes four:
        // messages at 0 and 2, tips at 1 and 3.
        ASSERT_EQ(shown.count(), 4);
        for (const int first : {0, 2}) {
            EXPECT_EQ(std::get<0>(shown.at(first))->sentStatus(), SentStatus::Failed);
            EXPECT_EQ(std::get<0>(shown.at(first + 1))->content(), tip);
        }
    }
    // The failure is decided by the client, so no request may have reached the server for any of
    // the six sends.
    EXPECT_TRUE(server().requests<ChatRequest>().empty());
}

TEST_F(Send, ChatWithAnEmployeeIsCreatedFirst)
{
    // The same kind of ended chat gets a tip when the other side is an ordinary contact. With an
    // employee it is created anew, and the message then goes out.
    SchoolChartManager::instance()->setEmployees({Sandbox::Sandbox::peerUid});
    SignalLog sent(engine, &ChatEngine::msgSendSuccess);
    engine->sentTextChatMsg(Sandbox::Sandbox::addSingleChat(502, Sandbox::Sandbox::peerUid, false), "hello");
    // Creating the chat takes a trip through the contacts engine, so the request can't be expected
    // right after the call.
    ASSERT_TRUE(sent.waitFor(1));
    EXPECT_EQ(server().requests<ChatInGroup>().at(0).clusterId, 502u);
}

TEST_F(Send, ASendThatCannotLeaveEndsAsFailed)
{
    SignalLog failed(engine, &ChatEngine::msgSendFailure);
    // Stores a message in the state of an unfinished send, ready to be taken up again by
    // resendMsg().
    const auto sending = [this](ChatMsgType type) {
        const ChatMsgPtr msg = sampleMessage(group, 0, Sandbox::Sandbox::ownUid);
        msg->setType(type);
        msg->setSentStatus(SentStatus::Sending);
        return addMessage(msg);
    };

    // Stored while the user is still a member, since the case is about a group left between the
    // first try and the next.
    ChatMsgPtr fileForALeftGroup = sending(ChatMsgType::File);
    leave(group);
    EXPECT_EQ(engine->resendMsg(fileForALeftGroup, true), -1);

    // Nothing is known of group 999, so there isn't even a cluster to check the membership in.
    ChatMsgPtr fileForAnUnknownGroup = sampleMessage(ClusterID(999, ClusterType::Group), 0);
    fileForAnUnknownGroup->setType(ChatMsgType::File);
    fileForAnUnknownGroup->setSentStatus(SentStatus::Sending);
    addMessage(fileForAnUnknownGroup);
    EXPECT_EQ(engine->resendMsg(fileForAnUnknownGroup, true), -1);

    SchoolChartManager::instance()->setEmployees({Sandbox::Sandbox::peerUid});
    // Without functions in the backend the chat with the employee can't be created. The text that
    // waits for it must end as failed instead of staying in Sending.
    ContactsEngine::instance()->setBackend({});
    engine->sentTextChatMsg(Sandbox::Sandbox::addSingleChat(502, Sandbox::Sandbox::peerUid, false), "hello");

    ASSERT_TRUE(failed.waitFor(3));
    // The signal brings the local id along, which finds the row in the store whatever state the
    // announced object is in.
    for (const auto &[msg, localId] : failed.all())
        EXPECT_EQ(stored(msg->clusterID(), localId)->sentStatus(), SentStatus::Failed);
    EXPECT_TRUE(server().requests<ChatRequest>().empty());
}

TEST_F(Send, LocalVideoKeepsItsLength)
{
    const LogCapture log;
    // The first video has its length in the content. The second has 0 there and 42 in the extra
    // data, from which it must be filled in, so both end up with 42.
    for (const auto &[content, extra] :
         {std::pair{R"({"shareId":31,"sourceType":0,"videoLength":42})", "{}"},
          std::pair{R"({"sourceType":0,"videoLength":0})", R"({"duration":42})"}}) {
        ChatMsgPtr video = sampleMessage(group, 0, Sandbox::Sandbox::ownUid);
        video->setType(ChatMsgType::File);
        video->setContent(content);
        video->setExtra(extra);
        EXPECT_EQ(engine->resendMsg(video, true), 0);
        EXPECT_EQ(video->decodeFromContent("videoLength", 0).toInt(), 42) << extra;
    }
    EXPECT_EQ(log.count("thumbnail len: "), 2);
    // The reports are uploaded in the background, so both have to be waited for.
    ASSERT_TRUE(
        waitUntil([&] { return sandbox.web().requests(Sandbox::WebPath::uploadFileMsg).size() == 2; }));

    // The two reports may arrive in either order.
    auto reports = sandbox.web().requests(Sandbox::WebPath::uploadFileMsg);
    // The larger shareId goes first, which puts the video with 31 at the front, ahead of the one
    // that has none.
    std::sort(reports.begin(), reports.end(),
              [](const auto &a, const auto &b) { return a.number("shareId") > b.number("shareId"); });
    const auto report = reports.at(0);
    // Cut at the semicolon, because the boundary that follows differs between requests.
    EXPECT_EQ(report.contentType.section(';', 0, 0), "multipart/form-data");
    EXPECT_EQ(report.number("UID"), Sandbox::Sandbox::ownUid);
    EXPECT_EQ(report.number("clusterID"), group.id());
    EXPECT_EQ(report.value("clusterType"), "0");
    EXPECT_NE(report.number("msgID"), 0u);
    EXPECT_EQ(report.number("shareId"), 31u);
    EXPECT_EQ(report.value("targetId"), "0");
    // The field must be sent even though it is empty. An empty value alone wouldn't tell that from
    // a field left out.
    EXPECT_TRUE(report.params.contains("option") && report.value("option").isEmpty());
    // Its value depends on the machine, so only its presence can be checked.
    EXPECT_TRUE(report.params.contains("localIp"));
}

TEST_F(Send, AHiddenReportTouchesNoSession)
{
    // The user teaches this group, so the report changes to the hidden kind when it is stored. A
    // hidden message must not bring up a chat in the list, hence no session signal and no session.
    const ClusterID taught = Sandbox::Sandbox::addGroup(501, "Physics", LessonIdentity::Teacher);
    SignalLog added(engine, &ChatEngine::addSessions);
    SignalLog updated(engine, &ChatEngine::updateSessions);
    quint64 localId = 0;
    EXPECT_TRUE(engine->sentRichTextChatMsgLocal(taught, ChatMsgType::LessonReport, "{}", "{}", &localId, 7));
    EXPECT_EQ(stored(taught, localId)->type(), ChatMsgType::HiddenLessonReport);
    EXPECT_EQ(added.count() + updated.count(), 0);
    EXPECT_EQ(engine->findSession(taught), nullptr);
}

namespace {

/// While it lives, the message database is a file that takes no byte, as on a full disk.
class FullDatabase
{
public:
    FullDatabase() { fill(); }
    ~FullDatabase() { empty(); }
    Q_DISABLE_COPY_MOVE(FullDatabase)

    static bool isPossible() { return QFile::exists(device); }

private:
    // Linux has a device that opens like a file but fails each write with "no space left", which
    // is what a full disk looks like to the database.
    static constexpr const char *device = "/dev/full";

    // The database is closed first, so that the next use has to open what then lies at the path.
    // SQLite's side files go too, since they belong to the database that is removed. At the end of
    // the object's life this removes the link, not the device.
    static void empty()
    {
        DataBaseEngine::instance()->close();
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(DataBaseEngine::filePath() + suffix);
    }
    static void fill()
    {
        empty();
        // A link at the database's path sends its writes to the device without the engine knowing
        // of it.
        EXPECT_TRUE(QFile::link(device, DataBaseEngine::filePath()));
    }
};

} // namespace

TEST_F(Send, AMessageTheDatabaseRefusesIsNotCalledStoredAndEveryLossIsTold)
{
    // Systems without the device can't stage a full disk this way, so the test is skipped and not
    // failed.
    if (!FullDatabase::isPossible())
        GTEST_SKIP() << "no device that is always full";
    engine->chatWith(group, {});
    SignalLog sent(engine, &ChatEngine::msgSendSuccess);
    // This message is sent and stored while the database still works. Its answer is held for the
    // last of the three roads, where only an update of the row is left to be lost.
    server().delay<ChatInGroup>();
    engine->sentTextChatMsg(group, "acknowledged later");
    settle();

    const LogCapture log;
    const FullDatabase full;
    // The database says once why it takes nothing; the store says which saves whose result it has were lost.
    const struct
    {
        // The name of the road, what sets it off, and the line the store must log for it, or null
        // where it reports no loss.
        const char *road;
        std::function<void()> act;
        const char *lost;
    } roads[] = {
        {"kept here", [&] { EXPECT_FALSE(engine->sentRichTextChatMsgLocal(group, ChatMsgType::Text, "{}")); },
         "lost: messages 1"},
        {"received", [&] { server().say(group, Sandbox::Sandbox::peerUid, "unkept"); }, "lost: messages 1"},
        {"acknowledged", [&] { server().restore(); }, nullptr},
    };
    int toldBefore = 0;
    for (const auto &[road, act, lost] : roads) {
        act();
        settle();
        const int told = log.count("DataStore: not stored");
        // The log counts from its start, so the previous total is subtracted. The totals run 1, 2,
        // 2 and give 1, 1 and 0 for the three roads.
        EXPECT_EQ(told - std::exchange(toldBefore, told), lost ? 1 : 0) << road;
        if (lost) {
            EXPECT_GE(log.count(lost), 1) << road;
        }
    }
    // All three roads run into the same trouble, but the reason is given in a single warning and
    // not again with each lost save.
    EXPECT_EQ(log.warningCount(), 1) << log.qtWarnings().join('\n').toStdString();
    EXPECT_EQ(log.warningCount("DataBaseEngine: " + DataBaseEngine::filePath()
                               + " can't be opened: database or disk is full"),
              1);
    EXPECT_EQ(sent.count(), 1) << "the send ends all the same";
}

TEST_F(Send, ACreatedChatThatComesAfterReleaseIsIgnored)
{
    SchoolChartManager::instance()->setEmployees({Sandbox::Sandbox::peerUid});
    // The contacts engine answers on its own thread: it waits until the engine is gone.
    QSemaphore contactsHeld;
    // Blocks the contacts thread before the send, so that the creation of the chat queues up
    // behind it.
    ixo_async::post(ContactsEngine::instance(), [&] { contactsHeld.acquire(); });
    engine->sentTextChatMsg(Sandbox::Sandbox::addSingleChat(502, Sandbox::Sandbox::peerUid, false), "hello");
    // Replaces the engine while the creation is still pending. Only then may the contacts engine
    // go on, and its answer concerns an engine that no longer exists.
    restart();
    contactsHeld.release();
    settle();
    settle();
    // The new engine must not send the old one's message either.
    EXPECT_TRUE(server().requests<ChatInGroup>().empty());
}

TEST_F(Send, NoticeIsCutAndPinnedOnceDelivered)
{
    SignalLog pinned(engine, &ChatEngine::messageToTopChatMsg);
    // One character more than fits: of the 201 characters 200 are left. The pinning is waited for
    // because it follows the delivery and not the call.
    engine->sentRichTextChatMsg(ChatMsgType::Notice, group, 9, "Title", QString(201, 'x'), 1, 0, 30, 0);
    ASSERT_TRUE(pinned.waitFor(1));
    EXPECT_EQ(std::get<0>(pinned.last())->decodeFromContent("noticeContent", "").toString().size(), 200);
    // The content id given by the caller has to travel with the request.
    EXPECT_EQ(server().requests<RichTextChatMsg>().at(0).contentId, 9u);
}

TEST_F(Send, MeetingCarriesItsMembersBigEndian)
{
    engine->sentNoAttachChatMsg(ChatMsgType::Meeting, group, "{}", {}, {7, 9});
    // Four bytes for the number of members, 2, then eight bytes for each id, all with the highest
    // byte first: 20 bytes in all. The spaces are skipped by fromHex().
    EXPECT_EQ(server().requests<ChatEmoteInGroup>().at(0).data,
              QByteArray::fromHex("00000002 0000000000000007 0000000000000009"));
}

TEST_F(Send, QuestionReachesTheRobotOnlyWithASession)
{
    // The assistant is made from the group's fields with a new id, which saves filling in the
    // rest.
    ClusterInfo::Fields robot = ContactsEngine::instance()->getClusterInfo(group)->fields();
    robot.id = ClusterID(600, ClusterType::Assistant);
    ContactsEngine::instance()->setCluster(robot);
    const LogCapture log;

    engine->sentTextChatMsg(robot.id, "Why?", {}, 0, "q1");
    // The log line marks the end of a question's handling, whether it was answered or not, and so
    // tells when the next step may begin.
    ASSERT_TRUE(waitUntil([&] { return log.count("finally!") == 1; }));
    // From here on the reply holds no session. It is set after the first question has been
    // handled, or it could spoil that one too.
    sandbox.web().setReply(Sandbox::WebPath::robotSession, QJsonObject());
    engine->sentTextChatMsg(robot.id, "How?");
    ASSERT_TRUE(waitUntil([&] { return log.count("finally!") == 2; }));

    const auto questions = sandbox.web().requests(Sandbox::WebPath::robotAnswer);
    // Both questions have run to their end, but only the first had a session, so only "Why?" was
    // passed on, along with the caller's question id.
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].value("question"), "Why?");
    EXPECT_EQ(questions[0].value("question_id"), "q1");
}

TEST_F(Send, TranslationIsStoredAndAFailureIsReported)
{
    const ChatMsgPtr msg = addMessage(sampleMessage(group, 1));
    SignalLog progress(engine, &ChatEngine::updateTranslate);
    engine->translateMessage(msg, "hello", "en", "zh");
    // Each translation reports twice, the last time with its outcome. The second run below
    // therefore brings the total to 4.
    ASSERT_TRUE(progress.waitFor(2));
    EXPECT_EQ(std::get<2>(progress.last()), Sandbox::WebService::translation("hello", "zh"));
    EXPECT_EQ(stored(group, msg->localID())->decodeFromExtra("translateStatus", 0).toInt(), 1);

    // The same text now fails, which must be reported as an outcome and not leave the translation
    // hanging.
    sandbox.web().fail(Sandbox::WebPath::translate);
    engine->translateMessage(msg, "hello", "en", "zh");
    ASSERT_TRUE(progress.waitFor(4));
    EXPECT_EQ(std::get<1>(progress.last()), TranslateState::Failed);
}

TEST_F(Send, TranslationResultsCountOnlyWithoutANetworkError)
{
    const ChatMsgPtr msg = addMessage(sampleMessage(group, 1));
    SignalLog progress(engine, &ChatEngine::updateTranslate);
    // Calls the engine's slot by name on its own thread and waits for it, so the signals it causes
    // have been emitted on return.
    const auto finish = [&](const QString &src, int networkError, int errorNo) {
        EXPECT_TRUE(QMetaObject::invokeMethod(engine, "onTranslateFinished", Qt::BlockingQueuedConnection,
                                              Q_ARG(QString, src), Q_ARG(QVariant, QVariant::fromValue(msg)),
                                              Q_ARG(QString, "hola"), Q_ARG(int, networkError),
                                              Q_ARG(int, errorNo), Q_ARG(QString, QString())));
    };

    // Results that come from elsewhere, here "class" and "other", aren't the chat's and are passed
    // over, although they carry no network error.
    finish("class", 0, 52000);
    finish("other", 0, 52000);
    EXPECT_EQ(progress.count(), 0);
    // The same errorNo as in the success below, but with a network error: that one decides, and
    // the text "hola" that came along must not be stored.
    finish("im", 5, 52000);
    ASSERT_EQ(progress.count(), 1);
    EXPECT_EQ(std::get<1>(progress.last()), TranslateState::Failed);
    EXPECT_TRUE(msg->translated().isEmpty());
    finish("im", 0, 52000);
    ASSERT_EQ(progress.count(), 2);
    EXPECT_EQ(std::get<1>(progress.last()), TranslateState::Translated);
    EXPECT_EQ(std::get<2>(progress.last()), "hola");
    EXPECT_EQ(stored(group, msg->localID())->decodeFromExtra("translateStatus", 0).toInt(), 1);
}

TEST_F(Send, AnAnswerMayReplaceTheMessageAndPassesTheReadCursor)
{
    SignalLog sent(engine, &ChatEngine::msgSendSuccess);
    // Both messages stay unanswered, so that the answers can be made by hand with chosen ids and
    // content.
    server().staySilent<ChatInGroup>();
    const ChatMsgPtr plain = sendText(group, "hello");
    const ChatMsgPtr replaced = sendText(group, "damn");

    const auto answer = [&](const ChatMsgPtr &msg, quint64 msgId, const std::string &json) {
        GroupChatRecvAckResponse ack;
        ack.clusterId = group.id();
        ack.chatSequence = msg->localID();
        ack.msgId = msgId;
        // Five later than the message's own time, so it would be seen if the answer's time were
        // taken over.
        ack.timestamp = msg->time() + 5;
        ack.json = json;
        server().deliver(ack);
        settle();
    };
    // With the chat open in a floating window the answer moves no read cursor on the server. After
    // it has been closed, the second answer does, which gives the one request at the end.
    engine->floatChatWith(group);
    answer(plain, 80, {});
    EXPECT_TRUE(server().requests<SetGroupMsgPersonalReadCursor>().empty());
    engine->closeFloatChatWith(group);
    // The JSON brings new text, which takes the place of what was sent.
    answer(replaced, 81, R"({"msgContent":"****","strTalker":"Ada"})");
    ASSERT_EQ(sent.count(), 2);
    // The signal's third value says whether the answer replaced the message: false for the plain
    // one, true for the other.
    EXPECT_FALSE(std::get<2>(sent.at(0)));
    EXPECT_TRUE(std::get<2>(sent.at(1)));
    EXPECT_EQ(std::get<1>(sent.at(1)), replaced->localID());

    const ChatMsgPtr stored81 = stored(group, replaced->localID());
    EXPECT_EQ(stored81->content(), "****");
    EXPECT_EQ(stored81->msgID(), 81u);
    // The content and the id come from the server, but the time stays that of the sending.
    EXPECT_EQ(stored81->time(), replaced->time());
    EXPECT_EQ(server().requests<SetGroupMsgPersonalReadCursor>().size(), 1u);
}

/// The request's write returns only once the end of its send has been told, as a slow transport's may: a
/// resend made on hearing of that end must not find the first resend still holding the message.
TEST_F(Send, AResendMadeOnHearingTheEndGoesOutWhileTheFirstWriteHasNotReturned)
{
    using Slot = std::function<void(ChatMsgPtr)>;
    // One case for each way a send can end. In each, the end is announced while the first resend
    // is still inside its write, and the handler at once tries to move or resend the same message.
    const struct
    {
        const char *name;
        /// What the server does with the first request, and what brings its end while the write lingers.
        std::function<void()> order;
        std::function<void()> meanwhile;
        // Connects to the signal of this case and hides that the three have different parameters.
        std::function<QMetaObject::Connection(Slot)> hear;
        std::function<int(ChatMsgPtr &)> resend;
        /// Those of the first resend and of the one made on hearing of its end.
        std::size_t requests;
    } cases[] = {
        {"msgSendFailure", [this] { server().refuse<ChatInGroup>(ResponseCode::ClusterMuted); }, [] {},
         [this](Slot slot) {
             // Direct, so that the handler runs at the very point of the announcement. Queued, it
             // could come after the write had returned.
             return QObject::connect(
                 engine, &ChatEngine::msgSendFailure, engine,
                 [slot](ChatMsgPtr msg, qulonglong) { slot(msg); }, Qt::DirectConnection);
         },
         [this](ChatMsgPtr &msg) { return engine->resendMsg(msg); }, 2},
        {"msgSendTimeout", [this] { server().staySilent<ChatInGroup>(); }, [this] { sweepAt(1min); },
         [this](Slot slot) {
             return QObject::connect(
                 engine, &ChatEngine::msgSendTimeout, engine,
                 [slot](ChatMsgPtr msg, qulonglong) { slot(msg); }, Qt::DirectConnection);
         },
         [this](ChatMsgPtr &msg) { return engine->resendMsg(msg); }, 2},
        // A delivered message is not sent again, but it may be moved.
        {"msgSendSuccess", [] {}, [] {},
         [this](Slot slot) {
             return QObject::connect(
                 engine, &ChatEngine::msgSendSuccess, engine,
                 [slot](ChatMsgPtr msg, qulonglong, bool) { slot(msg); }, Qt::DirectConnection);
         },
         [this](ChatMsgPtr &msg) { return engine->reSendSharedImage(msg); }, 1},
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        IxoTime::setOffset({});
        // Each round needs a message that has failed, as the starting point for the first resend.
        server().refuse<ChatInGroup>(ResponseCode::MemberMuted);
        ChatMsgPtr msg = sendText(group);
        ASSERT_EQ(msg->sentStatus(), SentStatus::Failed);
        server().restore();

        // Holds the result of the resend made in the handler, and also keeps it from being made
        // twice: that resend ends as well and announces it by the same signal.
        std::optional<int> again;
        QSemaphore heard;
        const QMetaObject::Connection connection = c.hear([&](ChatMsgPtr ended) {
            if (again)
                return;
            again = c.resend(ended);
            heard.release();
        });
        // Runs inside the write of the next request: it brings about the end, then keeps the write
        // from returning until the handler has made its resend. The sweep in the time-out case
        // blocks until the engine's thread has run it, so this can't be on that thread.
        server().lingerOnce<ChatInGroup>([&] {
            c.meanwhile();
            // Bounded only so that a fault can't hang the run.
            heard.tryAcquire(1, 10'000);
        });
        c.order();
        // Requests pile up over the rounds, so the new ones are counted from here.
        const std::size_t before = server().requests<ChatInGroup>().size();

        EXPECT_EQ(engine->resendMsg(msg), 0);
        // The handler refers to locals of this round and must not hear the signals of the next
        // one.
        QObject::disconnect(connection);
        // A value of -1 would mean that the first resend still held the message; no value at all,
        // that its end was not announced during the write.
        EXPECT_EQ(again, 0);
        server().restore();
        settle();
        // After a failure or a time-out there are two new requests. A delivered message is only
        // moved, so there the first resend's request remains the only one.
        EXPECT_EQ(server().requests<ChatInGroup>().size(), before + c.requests);
    }
}
