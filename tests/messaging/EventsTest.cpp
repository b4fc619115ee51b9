/*
 * Raises cluster events on the test server and watches the engine's signals to see what becomes of
 * them. Most tests pair a member's removal with a re-adding and expect either both messages to be
 * deleted or neither; the rest cover weak marks, chat resets and member lookups. Time is moved by
 * a global clock offset and the sweep is run by hand, so a test decides exactly when a held
 * removal expires. A signal log has to exist before the event it is meant to count.
 */
#include "IncomingTest.h"

#include "harness/LogCapture.h"
#include "messaging/ClusterEvents.h"
#include "platform/base/IxoTime.h"
#include "sandbox/chat/Bodies.h"

#include <QElapsedTimer>

using namespace IxoEngine;
using namespace Testing;
using namespace std::chrono_literals;

namespace {

// Kept as plain numbers because both raise() and the event body take the type in that form.
constexpr quint16 added = quint16(ClusterEventType::MembersAdded);
constexpr quint16 removed = quint16(ClusterEventType::MembersRemoved);
constexpr quint64 moderator = 1;

} // namespace

class Events : public IncomingTest
{
protected:
    // googletest constructs the fixture before it calls SetUp, so the interval is in place before
    // anything started there. With an hour between sweeps, the ones that count are those a test
    // runs through sweep().
    Events() { IxoChatEngine::intervals().sweep = std::chrono::hours(1); }
    // The offset is global and would otherwise shift the clock of the next test.
    ~Events() override { IxoTime::setOffset({}); }

    // A cluster id of 0, the default, stands for the fixture's group. The call returns once things
    // have settled, so a caller can read its logs right after it.
    quint64 raise(quint16 type, const std::vector<quint64> &uids, const ClusterID &id = {})
    {
        const quint64 msgId = server().raiseEvent(id.id() == 0 ? group : id, moderator, type, members(uids));
        settle();
        return msgId;
    }

    /// A clock offset that puts the present just past the start of a second: the server stamps events in
    /// whole seconds, and the steps of one case then share their second whatever the time of day.
    static std::chrono::milliseconds atSecondStart()
    {
        // At 730 ms into a second the offset is 1000 - 730 + 50 = 320 ms, which lands 50 ms into
        // the next one. About 950 ms then remain before the second changes.
        constexpr qint64 past = 50;
        return std::chrono::milliseconds(1000 - QDateTime::currentMSecsSinceEpoch() % 1000 + past);
    }

    void sweep() const
    {
        // The blocking connection returns after the slot has run in the engine's thread, so the
        // sweep's effect is complete here. It would deadlock if called from that same thread. The
        // slot is found by name at run time, so renaming it fails here and not in the build.
        EXPECT_TRUE(QMetaObject::invokeMethod(engine, "onWaitThreadWorker", Qt::BlockingQueuedConnection));
    }

    // Changes the server's member list directly, without raising a removal event.
    static void leave(const ClusterID &id)
    {
        Sandbox::Sandbox::changeCluster(id, [](auto &cluster) {
            std::erase_if(cluster.members, [](const auto &member) { return member.id == own; });
        });
    }
};

TEST_F(Events, ARemovalThatIsUndoneAtOnceLeavesNoTrace)
{
    // Five seconds is still in time, so the removal and the re-adding are both deleted; six is too
    // late. In the last case the re-adding comes after one second, but a sweep has already let the
    // removal go, so nothing is deleted.
    const struct
    {
        std::chrono::seconds readdedAfter;
        bool sweptBetween;
        int deletions;
    } cases[] = {
        {5s, false, 2},
        {6s, false, 0},
        {1s, true, 0},
    };
    for (const auto &[readdedAfter, sweptBetween, deletions] : cases) {
        SignalLog deleted(engine, &ChatEngine::deleteChatMsg);
        // Computed from the real clock, not the shifted one, so the offset left by the previous
        // case has no influence.
        const std::chrono::milliseconds start = atSecondStart();
        IxoTime::setOffset(start);
        const quint64 removal = raise(removed, {peer});
        if (sweptBetween) {
            // The clock is at six seconds just for the sweep and is then set back to one. The
            // re-adding is therefore in time by its stamp, and only the sweep can explain that
            // nothing is deleted.
            IxoTime::setOffset(start + 6s);
            sweep();
        }
        IxoTime::setOffset(start + readdedAfter);
        const quint64 readding = raise(added, {peer});
        settle();
        // An ASSERT, because the lines below index the log and need both entries.
        ASSERT_EQ(deleted.count(), deletions) << readdedAfter.count();
        if (deletions != 0) {
            EXPECT_EQ(std::get<0>(deleted.at(0))->msgID(), removal);
            EXPECT_EQ(std::get<0>(deleted.at(1))->msgID(), readding);
        }
    }
}

// The re-adding covers one of the two members, so deleting the pair would also lose the removal of
// 3003.
TEST_F(Events, ARemovalOfTwoMembersIsNeverHeld)
{
    SignalLog deleted(engine, &ChatEngine::deleteChatMsg);
    raise(removed, {peer, 3003});
    raise(added, {peer});
    EXPECT_EQ(deleted.count(), 0);
}

TEST_F(Events, AHistoryRemovalFollowedByItsReaddingIsDeletedWithoutHolding)
{
    SignalLog deleted(engine, &ChatEngine::deleteChatMsg);
    server().history().append(group, {0, moderator, MessageCode::ClusterEvent,
                                      Sandbox::Bodies::event(removed, moderator, members({peer}))});
    const quint64 readding = raise(added, {peer});

    engine->requestChatMsg(group, readding, 1, false, true);
    settle();
    ASSERT_EQ(deleted.count(), 2);
    // The removal was appended directly before the re-adding was raised, so its id is one lower.
    EXPECT_EQ(std::get<0>(deleted.at(0))->msgID(), readding - 1);
    EXPECT_EQ(std::get<0>(deleted.at(1))->msgID(), readding);
}

TEST_F(Events, TheSweepKeepsARemovalFromHistoryForItsReadding)
{
    SignalLog deleted(engine, &ChatEngine::deleteChatMsg);
    const quint64 removal = server()
                                .history()
                                .append(group, {0, moderator, MessageCode::ClusterEvent,
                                                Sandbox::Bodies::event(removed, moderator, members({peer}))})
                                .msgID;
    engine->requestChatMsg(group, removal, 1, true, true);
    settle();
    // The same six seconds that make a sweep drop an online removal in the first test; one that
    // came from history has to survive it.
    IxoTime::setOffset(6s);
    sweep();

    // Set back to three seconds, inside the five-second limit, so that the re-adding itself is not
    // too late.
    IxoTime::setOffset(3s);
    const quint64 readding = raise(added, {peer});
    settle();
    ASSERT_EQ(deleted.count(), 2);
    EXPECT_EQ(std::get<0>(deleted.at(0))->msgID(), removal);
    EXPECT_EQ(std::get<0>(deleted.at(1))->msgID(), readding);
}

TEST_F(Events, AReaddingUndoesTheLatestRemovalNotAnOldOneFromHistory)
{
    // The old removal is stamped 100 seconds in the past, so it differs from the online one in age
    // as well as in origin.
    SignalLog deleted(engine, &ChatEngine::deleteChatMsg);
    const quint64 old = server()
                            .history()
                            .append(group, {0, moderator, MessageCode::ClusterEvent,
                                            Sandbox::Bodies::event(removed, moderator, members({peer})),
                                            qint32(IxoTime::getSecsSinceEpoch() - 100)})
                            .msgID;
    // Requests the same removal twice, so that a repeated page is covered too. Neither showing may
    // take the place of the newer removal below.
    for (int shown = 0; shown < 2; ++shown) {
        engine->requestChatMsg(group, old, 1, true, true);
        settle();
    }

    const quint64 removal = raise(removed, {peer});
    const quint64 readding = raise(added, {peer});
    settle();
    ASSERT_EQ(deleted.count(), 2);
    EXPECT_EQ(std::get<0>(deleted.at(0))->msgID(), removal);
    EXPECT_EQ(std::get<0>(deleted.at(1))->msgID(), readding);
}

TEST_F(Events, RemovalsFromHistoryAreHeldUpToABoundThatTheOldestLeave)
{
    // Keeps the online removal from expiring while the pages are loaded.
    IxoChatEngine::intervals().heldEvent = std::chrono::hours(1);
    constexpr quint64 firstMember = 3000;
    constexpr quint64 beyond = 2;
    const quint64 count = IxoChatEngine::ClusterEvents::heldRemovalBound + beyond;
    // Each removal names a different member, so none replaces another. The member 3000 + i is
    // removed by message i + 1.
    for (quint64 i = 0; i < count; ++i) {
        server().history().append(group,
                                  {0, moderator, MessageCode::ClusterEvent,
                                   Sandbox::Bodies::event(removed, moderator, members({firstMember + i}))});
    }
    // An online removal, older than every removal of the pages, waits for its re-adding within its time.
    const ClusterID other = Sandbox::Sandbox::addGroup(501);
    const quint64 online = raise(removed, {peer}, other);
    const LogCapture log;
    // Has to fit a uchar, whose largest value is 255. The pages start at 1, 251, 501 and so on,
    // and the last may reach past the end.
    constexpr uchar page = 250;
    for (quint64 first = 1; first <= count; first += page)
        engine->requestChatMsg(group, first, page, true, false);
    settle();
    // Two removals go beyond the bound, yet it is logged once.
    EXPECT_EQ(log.count("held member removals are at their bound"), 1);

    // It is not counted, so its re-adding in time still undoes it.
    SignalLog deleted(engine, &ChatEngine::deleteChatMsg);
    raise(added, {peer}, other);
    settle();
    ASSERT_EQ(deleted.count(), 2);
    EXPECT_EQ(std::get<0>(deleted.at(0))->msgID(), online);

    // The re-adding of each member whose removal left finds nothing to undo.
    for (quint64 i = 0; i <= beyond; ++i)
        raise(added, {firstMember + i});
    settle();
    ASSERT_EQ(deleted.count(), 4);
    // Members 3000, 3001 and 3002 are re-added. The removals of the first two have left, so only
    // the third finds its partner, message 3, and the count grows from 2 to 4.
    EXPECT_EQ(std::get<0>(deleted.at(2))->msgID(), beyond + 1);
}

TEST_F(Events, WeakMarksFollowTheEventAndTheViewersRole)
{
    const ClusterID single = Sandbox::Sandbox::addSingleChat(600);
    // Being added is weakly unread for a student but weakly displayed for a principal. The removal
    // of peer is deleted for a guest student and in a single chat, while a teacher sees it without
    // marks. A guest's own removal is weak but stays. Each case has a chat of its own, so roles
    // and earlier events don't mix. The status bytes have an explicit length, as a plain C string
    // would stop at the first zero.
    const struct
    {
        const char *name;
        ClusterID id;
        quint16 type;
        QByteArray data;
        bool isWeakUnread;
        bool isWeakDisplay;
        bool isDeleted;
    } cases[] = {
        {"status with only high bits", Sandbox::Sandbox::addGroup(601), 1, QByteArray("\0\1\0\0", 4), false,
         false, false},
        {"status", Sandbox::Sandbox::addGroup(602), 1, QByteArray("\3\0\0\0", 4), true, false, false},
        {"information", Sandbox::Sandbox::addGroup(603), 2, {}, true, false, false},
        {"another member added", Sandbox::Sandbox::addGroup(604), added, members({peer}), true, false, false},
        {"student added", Sandbox::Sandbox::addGroup(605), added, members({own}), true, false, false},
        {"principal added", Sandbox::Sandbox::addGroup(606, {}, LessonIdentity::Principal), added,
         members({own}), false, true, false},
        {"partner removed", single, removed, members({peer}), true, true, true},
        {"guest sees another removed", Sandbox::Sandbox::addGroup(607, {}, LessonIdentity::GuestStudent),
         removed, members({peer}), true, true, true},
        {"guest removed", Sandbox::Sandbox::addGroup(608, {}, LessonIdentity::GuestStudent), removed,
         members({own}), true, true, false},
        {"teacher sees a removal", Sandbox::Sandbox::addGroup(609, {}, LessonIdentity::Teacher), removed,
         members({peer}), false, false, false},
    };
    for (const auto &[name, id, type, data, isWeakUnread, isWeakDisplay, isDeleted] : cases) {
        SCOPED_TRACE(name);
        engine->chatWith(id, {});
        // Made after the chat is opened, so messages shown by the opening are not counted, and
        // before the event, so that it can't be missed.
        SignalLog shown(engine, &ChatEngine::receiveChatMsg);
        server().raiseEvent(id, moderator, type, data);
        ASSERT_TRUE(shown.waitFor(1));
        const ChatMsgPtr event = std::get<0>(shown.last());
        EXPECT_EQ(event->type(), ChatMsgType::Event);
        EXPECT_EQ(event->isWeakUnread(), isWeakUnread);
        EXPECT_EQ(event->isWeakDisplay(), isWeakDisplay);
        EXPECT_EQ(event->isDeleted(), isDeleted);
    }
}

TEST_F(Events, BeingAddedResetsTheOpenChatOrCountsAsUnread)
{
    SignalLog reset(engine, &ChatEngine::resetChatMsg);
    raise(added, {own});
    EXPECT_EQ(reset.count(), 1);

    const ClusterID closed = Sandbox::Sandbox::addGroup(501);
    SignalLog updated(engine, &ChatEngine::updateSessions);
    const quint64 event = raise(added, {own}, closed);
    // Still 1: being added to a chat that is not open causes no reset.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(engine->findSession(closed)->unreadCount(), 0u);
    EXPECT_EQ(engine->findSession(closed)->topMsgID(), event);
}

TEST_F(Events, MemberLookupsAskOnceAWhileAndReturnAtAnyAnswer)
{
    const ClusterID strangers = Sandbox::Sandbox::addGroup(501);
    leave(strangers);
    // Shared and atomic, because the backend's callback may run in another thread and may outlive
    // this test.
    const auto asked = std::make_shared<std::atomic_int>(0);
    // The backend counts the requests and supplies no cluster, so no lookup is ever helped by its
    // data.
    ContactsEngine::instance()->setBackend(
        {.loadCluster = [asked](const ClusterID &, const std::vector<quint64> &) { ++*asked; }});

    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(receive({peer, "{}", ChatMsgType::LessonReport}, strangers)->type(),
                  ChatMsgType::HiddenLessonReport);
    // Three reports in a row share one request, whereas each of the three addings below makes its
    // own: 1 + 3 = 4.
    EXPECT_EQ(asked->load(), 1);

    for (int i = 0; i < 3; ++i)
        raise(added, {own}, strangers);
    EXPECT_EQ(asked->load(), 4);
    // Limits the total for all six messages, so a lookup that waits long for a backend with
    // nothing to give fails here.
    EXPECT_LT(clock.elapsed(), 4'000);
}
