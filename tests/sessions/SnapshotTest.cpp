#include "harness/EngineTest.h"

using namespace IxoChatEngine;
using namespace Testing;

namespace {

using Snapshot = EngineTest;

TEST_F(Snapshot, FragmentIsSavedReportedAndPublished)
{
    const ClusterID hidden(501, ClusterType::Group);
    const ClusterID fresh(502, ClusterType::Group);
    receiveSnapshot({sampleSession(group, 1), sampleSession(hidden, 1)});
    engine->chatWith(group, {});
    engine->floatChatWith(fresh);
    SignalLog reported(ContactsEngine::instance(), &ContactsEngine::snapshotSessionsPersisted);
    SignalLog added(engine, &ChatEngine::addSessions);
    SignalLog updated(engine, &ChatEngine::updateSessions);
    SignalLog deleted(engine, &ChatEngine::deleteSessions);
    SignalLog reset(engine, &ChatEngine::resetChatMsg);

    const Sessions fragment{sampleSession(group, 4, 3), sampleSession(hidden, 1), sampleSession(fresh, 1)};
    fragment[1]->setIsVisible(false);
    Q_EMIT ContactsEngine::instance()->receiveSessions(fragment, false, 9, 0, 2);
    ASSERT_TRUE(reported.waitFor());
    settle();

    EXPECT_EQ(reported.last(), std::tuple(9ULL, 0U, 2U, 3U, true));
    EXPECT_EQ(added.last(), std::tuple(Sessions{engine->findSession(fresh)}, false));
    EXPECT_EQ(updated.last(), std::tuple(Sessions{engine->findSession(group)}, true));
    EXPECT_EQ(deleted.last(), std::tuple(Sessions{engine->findSession(hidden)}));
    EXPECT_EQ(reset.count(), 1);
    restart();
    EXPECT_EQ(engine->getUnreadCount(group), 3);
}

TEST_F(Snapshot, HeldRecallReachesALaterFragment)
{
    sandbox.server().recall(group, Sandbox::Sandbox::peerUid, 7);
    sandbox.server().flush();
    settle();

    Q_EMIT ContactsEngine::instance()->receiveSessions({}, false, 9, 0, 2);
    Q_EMIT ContactsEngine::instance()->receiveSessions({sampleSession(group, 7)}, true, 9, 1, 2);
    settle();
    EXPECT_TRUE(engine->findSession(group)->msgIsUndone());
}

} // namespace
