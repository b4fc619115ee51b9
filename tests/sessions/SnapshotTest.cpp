/*
 * Feeds the engine with what the contacts engine emits, snapshot fragments above all, and checks
 * what is saved and what is published. A fragment is merged and saved, the outcome is reported
 * through snapshotSessionsPersisted, and the sessions are announced only if saving worked.
 * Commands that arrive before their session wait for a later fragment. Since the signals are
 * handled asynchronously, tests call waitFor or settle before they look, and restart() to see what
 * was really stored.
 */
#include "harness/EngineTest.h"
#include "harness/LogCapture.h"
#include "platform/common/DataBaseEngine.h"
#include "store/HeldCommands.h"

using namespace IxoChatEngine;
using namespace Testing;

namespace {

using Snapshot = EngineTest;

TEST_F(Snapshot, FragmentIsSavedReportedAndPublished)
{
    const ClusterID hidden(501, ClusterType::Group);
    const ClusterID fresh(502, ClusterType::Group);
    // Makes group and hidden known beforehand, so the fragment can update one and remove the
    // other; only fresh is new to the engine.
    receiveSnapshot({sampleSession(group, 1), sampleSession(hidden, 1)});
    engine->chatWith(group, {});
    engine->floatChatWith(fresh);
    SignalLog reported(ContactsEngine::instance(), &ContactsEngine::snapshotSessionsPersisted);
    SignalLog added(engine, &ChatEngine::addSessions);
    SignalLog updated(engine, &ChatEngine::updateSessions);
    SignalLog deleted(engine, &ChatEngine::deleteSessions);
    SignalLog reset(engine, &ChatEngine::resetChatMsg);

    const Sessions fragment{sampleSession(group, 4, 3), sampleSession(hidden, 1), sampleSession(fresh, 1)};
    // The fragment shares this session, so the change travels with it and turns the entry into a
    // removal.
    fragment[1]->setIsVisible(false);
    Q_EMIT ContactsEngine::instance()->receiveSessions(fragment, false, 9, 0, 2);
    ASSERT_TRUE(reported.waitFor());
    settle();

    // The report repeats the fragment's 9, 0 and 2, then gives the number of its sessions, 3, and
    // whether they were saved.
    EXPECT_EQ(reported.last(), std::tuple(9ULL, 0U, 2U, 3U, true));
    // The flag of addSessions follows the one sent with the fragment, false here and true in the
    // next test. That of updateSessions is true in both.
    EXPECT_EQ(added.last(), std::tuple(Sessions{engine->findSession(fresh)}, false));
    EXPECT_EQ(updated.last(), std::tuple(Sessions{engine->findSession(group)}, true));
    EXPECT_EQ(deleted.last(), std::tuple(Sessions{engine->findSession(hidden)}));
    // Two chats are open, group in the main one and fresh in the floating one, but the fragment
    // causes a single reset.
    EXPECT_EQ(reset.count(), 1);
    restart();
    EXPECT_EQ(engine->getUnreadCount(group), 3);
}

TEST_F(Snapshot, AFragmentThatCouldNotBeSavedIsSavedAndPublishedWhenItComesAgain)
{
    const ClusterID fresh(501, ClusterType::Group);
    receiveSnapshot({sampleSession(group, 5)});
    SignalLog reported(ContactsEngine::instance(), &ContactsEngine::snapshotSessionsPersisted);
    SignalLog added(engine, &ChatEngine::addSessions);
    SignalLog updated(engine, &ChatEngine::updateSessions);
    // An older preview whose read cursor is ahead: merged once, the second merge finds nothing to change.
    const SessionPtr readElsewhere = sampleSession(group, 3);
    readElsewhere->setSvrIndex(4);
    const Sessions fragment{readElsewhere, sampleSession(fresh, 2, 1)};
    {
        const LogCapture log;
        // Through the engine's own connection: another copy of SQLite in this process would not see its
        // locks.
        DataBaseEngine &database = *DataBaseEngine::instance();
        // Makes SQLite refuse new rows in the sessions table, so the merge succeeds in memory and
        // only the saving fails.
        database.runStatement(
            "CREATE TRIGGER refuse BEFORE INSERT ON sessions BEGIN SELECT RAISE(ABORT, 'full'); END");
        Q_EMIT ContactsEngine::instance()->receiveSessions(fragment, true, 9, 0, 1);
        ASSERT_TRUE(reported.waitFor());
        settle();
        // Has to go before the fragment is sent again, or the second attempt would fail as well.
        database.runStatement("DROP TRIGGER refuse");
        EXPECT_EQ(log.count("[IM_SNAPSHOT_PERSIST] update snapshot sessions failed"), 1);
        EXPECT_EQ(log.count("[IM_SNAPSHOT_PERSIST] suppress session publication after persistence failure"),
                  1);
    }
    // The failure is reported too, with false at the end, but no session is published that the
    // store does not hold.
    EXPECT_EQ(reported.last(), std::tuple(9ULL, 0U, 1U, 2U, false));
    EXPECT_EQ(added.count() + updated.count(), 0);

    Q_EMIT ContactsEngine::instance()->receiveSessions(fragment, true, 9, 0, 1);
    // Waits for two reports in total, as the log still holds the failed one.
    ASSERT_TRUE(reported.waitFor(2));
    settle();
    EXPECT_EQ(reported.last(), std::tuple(9ULL, 0U, 1U, 2U, true));
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.last(), std::tuple(Sessions{engine->findSession(fresh)}, true));
    // The repeated merge changes nothing in group, so its update must be remembered from the
    // failed attempt; comparing old and new alone would lose it.
    ASSERT_EQ(updated.count(), 1);
    EXPECT_EQ(updated.last(), std::tuple(Sessions{engine->findSession(group)}, true));

    restart();
    // Cursor 4 came with the older preview 3, so a fragment can advance the cursor although its
    // message is behind the stored one.
    EXPECT_EQ(engine->findSession(group)->svrIndex(), 4U);
    EXPECT_EQ(engine->getUnreadCount(fresh), 1);
}

TEST_F(Snapshot, TheSenderKeepsItsOwnSessions)
{
    const SessionPtr sent = sampleSession(group, 1, 2);
    const SessionPtr report = sampleSession(Sandbox::Sandbox::addGroup(501), 2);
    report->setMsgType(ChatMsgType::OwnReport);
    receiveSnapshot({sent, report});
    // The engine has to adapt reports on its own copy; the sender's object keeps its type.
    EXPECT_EQ(report->msgType(), ChatMsgType::OwnReport);
    // A change to the sender's object counts only once it is sent again: 7 arrives with the second
    // snapshot, while the later 9 is never sent and must not show through.
    sent->setUnreadCount(7);
    receiveSnapshot({sent});

    EXPECT_NE(engine->findSession(group), sent);
    EXPECT_EQ(engine->getUnreadCount(group), 7);
    sent->setUnreadCount(9);
    EXPECT_EQ(engine->getUnreadCount(group), 7);
}

TEST_F(Snapshot, HidingIsKeptEvenWhenTheNewerPreviewWasDeleted)
{
    addMessage(sampleMessage(group, 1));
    const ChatMsgPtr deleted = sampleMessage(group, 2);
    // Set before the message is added, so the store knows message 2 only as deleted.
    deleted->setIsDeleted(true);
    addMessage(deleted);
    SignalLog removed(engine, &ChatEngine::deleteSessions);

    // Names the deleted message 2 as its preview. The engine keeps message 1 as the preview but
    // must still take over the hidden state, rather than drop the whole entry with its message.
    const SessionPtr hidden = sampleSession(group, 2);
    hidden->setIsVisible(false);
    receiveSnapshot({hidden});
    EXPECT_EQ(removed.count(), 1);
    restart();
    EXPECT_FALSE(engine->findSession(group)->isVisible());
    EXPECT_EQ(engine->findSession(group)->msgID(), 1U);
}

TEST_F(Snapshot, ChangesThatTheContactsEngineLearnsAreKeptAndPublished)
{
    ContactsEngine *contacts = ContactsEngine::instance();
    const ClusterID single(700, ClusterType::Single);
    const ClusterID added(701, ClusterType::Group);
    receiveSnapshot({sampleSession(group, 2)});
    SignalLog announcedAdded(engine, &ChatEngine::addSessions);
    SignalLog announcedUpdated(engine, &ChatEngine::updateSessions);
    SignalLog announcedMsgs(engine, &ChatEngine::updateChatMsgs);

    const SessionPtr retold = sampleSession(group, 2);
    retold->setMsgContent("retold");
    // Has an older message than the stored session, so it must not replace the retold one,
    // although both come in the same signal.
    const SessionPtr outdated = sampleSession(group, 1);
    Q_EMIT contacts->updateSessions({retold, outdated}, false);
    const ChatMsgPtr edited = sampleMessage(group, 2);
    edited->setContent("edited");
    const ChatMsgPtr older = sampleMessage(group, 1);
    Q_EMIT contacts->updateChatMsgs({edited, older});
    Q_EMIT contacts->createSingleClusterFinished(single, 700);
    // single already got its session from the signal before, so only added is announced now.
    Q_EMIT contacts->signalAddCluster({single, added});
    Q_EMIT contacts->syncComplete();
    settle();

    using Updated = decltype(announcedUpdated.all());
    // The first entry carries the false sent with updateSessions. The outdated session adds no
    // entry of its own, and the last one announces an empty list.
    EXPECT_EQ(announcedUpdated.all(), (Updated{{Sessions{engine->findSession(group)}, false},
                                               {Sessions{engine->findSession(group)}, true},
                                               {Sessions{}, true}}));
    ASSERT_EQ(announcedMsgs.count(), 1);
    // Both messages are passed on in one signal, including message 1, which is not the preview.
    EXPECT_EQ(std::get<0>(announcedMsgs.last()).size(), 2U);
    using Added = decltype(announcedAdded.all());
    EXPECT_EQ(announcedAdded.all(), (Added{{Sessions{engine->findSession(single)}, true},
                                           {Sessions{engine->findSession(added)}, true}}));
    // A session without messages still gets a time.
    EXPECT_NE(engine->findSession(added)->msgTime(), 0U);

    restart();
    // The edited message came after the retold session, so its content is the one that lasts.
    EXPECT_EQ(engine->findSession(group)->msgContent(), "edited");
    EXPECT_TRUE(engine->findSession(single) && engine->findSession(added));
}

/// The contacts engine's copies of a message may be older than what the store holds: they bring a new content
/// and change nothing else.
TEST_F(Snapshot, AMessageThatTheContactsEngineRetellsKeepsWhatOnlyTheStoreHolds)
{
    // Written under the user's own ID, whereas the retold copy below comes from sampleMessage's
    // default sender and has none of the extras.
    const ChatMsgPtr own = addMessage(sampleMessage(group, 2, Sandbox::Sandbox::ownUid));
    const std::pair<QString, QVariant> notes[] = {
        {"translated", "zwei"}, {"IsSensitiveMsg", true}, {"transferState", 0x800}};
    for (const auto &[key, value] : notes)
        ASSERT_TRUE(engine->updateChatMsgExtra(group, own->localID(), key, value));

    // A fresh object of the contacts engine's, read while the message was on its way.
    const ChatMsgPtr retold = sampleMessage(group, 2);
    retold->setContent("edited");
    // Behind the stored state, which is already Sent: taking it over would show a delivered
    // message as still on its way.
    retold->setSentStatus(SentStatus::Sending);
    Q_EMIT ContactsEngine::instance()->updateChatMsgs({retold});
    settle();

    ChatMsgPtr row;
    ASSERT_TRUE(engine->getChatMsgByMsgID(group, 2, row));
    EXPECT_EQ(row->content(), "edited");
    for (const auto &[key, value] : notes)
        EXPECT_EQ(row->decodeFromExtra(key), value) << key.toStdString();
    EXPECT_EQ(row->sentStatus(), SentStatus::Sent);
    // The copy is matched by message ID, and the row must keep its local ID, by which the extras
    // were written.
    EXPECT_EQ(row->localID(), own->localID());
}

TEST_F(Snapshot, HeldRecallReachesALaterFragment)
{
    // The recall of message 7 arrives while the engine has no session for it, and settle makes
    // sure that it is held before the first fragment comes.
    sandbox.server().recall(group, Sandbox::Sandbox::peerUid, 7);
    sandbox.server().flush();
    settle();

    // The first of two fragments is empty. It must not use up or discard the held recall, which
    // finds its message only in the second.
    Q_EMIT ContactsEngine::instance()->receiveSessions({}, false, 9, 0, 2);
    Q_EMIT ContactsEngine::instance()->receiveSessions({sampleSession(group, 7)}, true, 9, 1, 2);
    settle();
    EXPECT_TRUE(engine->findSession(group)->msgIsUndone());
}

TEST_F(Snapshot, CommandsAreHeldUpToABoundThatTheOldestLeave)
{
    const ClusterID left[] = {Sandbox::Sandbox::addGroup(601), Sandbox::Sandbox::addGroup(602)};
    const ClusterID kept = Sandbox::Sandbox::addGroup(603);
    constexpr quint64 preview = 7;
    const LogCapture log;
    // Held first and therefore the oldest, in this order: left[0], left[1], kept.
    for (const ClusterID &id : {left[0], left[1], kept})
        sandbox.server().recall(id, Sandbox::Sandbox::peerUid, preview);
    // Adds bound - 1 recalls, which with the three above makes bound + 2. The two oldest are
    // dropped, and kept is just inside the bound.
    for (quint64 i = 1; i < HeldCommands::bound; ++i)
        sandbox.server().recall(group, Sandbox::Sandbox::peerUid, preview + i);
    settle();
    // Two commands are dropped, but reaching the bound is logged only once.
    EXPECT_EQ(log.count("server commands held for the snapshot are at their bound"), 1);

    // The three sessions have the recalled message as their preview, so only the one whose recall
    // was still held appears as undone.
    receiveSnapshot(
        {sampleSession(left[0], preview), sampleSession(left[1], preview), sampleSession(kept, preview)});
    EXPECT_FALSE(engine->findSession(left[0])->msgIsUndone());
    EXPECT_FALSE(engine->findSession(left[1])->msgIsUndone());
    EXPECT_TRUE(engine->findSession(kept)->msgIsUndone());
}

} // namespace
