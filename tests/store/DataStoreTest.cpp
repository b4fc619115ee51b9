/*
 * Feeds messages, acknowledgements, commands and a snapshot into one DataStore and checks the
 * session that results. Many expectations read that session through a second, newly built
 * DataStore, so that they cover what was kept and not just what the first store holds in memory.
 * Each test gets its own sandbox, group and store.
 */
#include "store/DataStore.h"

#include "harness/Printers.h"
#include "harness/Samples.h"
#include "platform/common/CommonEngine.h"

#include <gtest/gtest.h>

#include <thread>

using namespace IxoChatEngine;
using namespace Testing;

namespace {

class DataStoreTest : public testing::Test
{
protected:
    // Clears the flag first, so that it speaks of this message and not of the one before.
    SessionPtr add(const ChatMsgPtr &msg)
    {
        isNewOrShown = false;
        return store.addChatMsg(msg, isNewOrShown);
    }

    SessionPtr reloaded() const
    {
        // This store was told nothing, so what it finds after reset() comes from storage; null
        // means that no session was kept.
        DataStore fresh;
        fresh.reset();
        return fresh.findSession(group);
    }

    Sandbox::Sandbox sandbox;
    const ClusterID group = Sandbox::Sandbox::addGroup(500);
    DataStore store;
    bool isNewOrShown = false;
};

// Message 12 stays the preview although 11 comes after it, and the hidden report 13 moves only
// lastMsgID(). Four arrivals leave two unread.
TEST_F(DataStoreTest, MessagesShapeTheirSessionAndItIsKept)
{
    add(sampleMessage(group, 10));
    EXPECT_TRUE(isNewOrShown);
    add(sampleMessage(group, 12));
    EXPECT_FALSE(isNewOrShown);
    add(sampleMessage(group, 11));
    const ChatMsgPtr report = sampleMessage(group, 13);
    report->setType(ChatMsgType::HiddenOwnReport);
    add(report);

    const SessionPtr session = reloaded();
    ASSERT_TRUE(session);
    EXPECT_EQ(session->msgID(), 12U);
    EXPECT_EQ(session->unreadCount(), 2U);
    EXPECT_EQ(session->topMsgID(), 10U);
    EXPECT_EQ(session->lastMsgID(), 13U);
    ChatMsgPtr late;
    EXPECT_TRUE(store.getChatMsgByMsgID(group, 11, late));
}

TEST_F(DataStoreTest, OnlyAChangedPreviewIsPushedToTheUpdateHandler)
{
    std::vector<CommonEngine::Update> pushed;
    CommonEngine::instance().setUpdateHandler([&](const std::vector<CommonEngine::Update> &updates) {
        pushed.insert(pushed.end(), updates.begin(), updates.end());
    });
    add(sampleMessage(group, 10));
    add(sampleMessage(group, 12));
    add(sampleMessage(group, 11));
    // The handler refers to a local vector, so it is taken off before that vector is gone.
    CommonEngine::instance().setUpdateHandler({});

    const CommonEngine::Update previewChanged{group, 0, 0x08000802};
    // Messages 10 and 12 each change the preview; the late 11 pushes nothing.
    EXPECT_EQ(pushed, std::vector(2, previewChanged));
}

TEST_F(DataStoreTest, OwnMessageUnblocksTheChat)
{
    add(sampleMessage(group, 1));
    store.chatWith(group, {});
    store.openChats().selectedTab = OpenChats::ChatTab;
    // A blocked chat still counts another user's message, from 1 to 2; the user's own takes the
    // count to 0 and lifts the block.
    store.openChats().main.setBlocking(group, true);

    EXPECT_EQ(add(sampleMessage(group, 2))->unreadCount(), 2U);
    EXPECT_EQ(add(sampleMessage(group, 3, Sandbox::Sandbox::ownUid))->unreadCount(), 0U);
    EXPECT_FALSE(store.openChats().main.isBlocking(group));
}

TEST_F(DataStoreTest, VisibilitySurvivesARestart)
{
    add(sampleMessage(group, 1));
    store.hideSession(group);
    EXPECT_FALSE(reloaded()->isVisible());
    EXPECT_EQ(reloaded()->unreadCount(), 0U);
    store.showSession(group);
    EXPECT_TRUE(reloaded()->isVisible());
    store.hideSession(group);
    EXPECT_TRUE(store.floatChatWith(group));
    EXPECT_TRUE(reloaded()->isVisible());

    store.removeSessions({group});
    EXPECT_FALSE(store.findSession(group));
    EXPECT_FALSE(reloaded());
}

TEST_F(DataStoreTest, AcknowledgementMovesThePreviewOnlyForward)
{
    const auto sending = [&] {
        ChatMsgPtr msg = sampleMessage(group, 0, Sandbox::Sandbox::ownUid);
        msg->setSentStatus(SentStatus::Sending);
        add(msg);
        return msg;
    };
    EXPECT_TRUE(store.updateAckedChatMsg(sending(), 5));
    EXPECT_EQ(reloaded()->msgSentStatus(), SentStatus::Sent);

    // Message 7 has to arrive while this send still waits: its answer, 6, is then behind the
    // preview, and false says that the preview stayed.
    const ChatMsgPtr overtaken = sending();
    add(sampleMessage(group, 7));
    EXPECT_FALSE(store.updateAckedChatMsg(overtaken, 6));
    EXPECT_EQ(reloaded()->msgID(), 7U);
}

TEST_F(DataStoreTest, CommandsReachTheMessageAndOnlyItsOwnPreview)
{
    add(sampleMessage(group, 1));
    add(sampleMessage(group, 2));

    ChatMsgPtr target;
    // False only says that the preview, message 2, is untouched; message 1 itself is marked
    // deleted.
    EXPECT_FALSE(store.shieldingChatMsg(group, 1, 9, 100, {}, target));
    ASSERT_TRUE(store.getChatMsgByMsgID(group, 1, target));
    EXPECT_TRUE(target->isDeleted());
    store.recoverChatMsg(group, 1, target);
    ASSERT_TRUE(store.getChatMsgByMsgID(group, 1, target));
    EXPECT_FALSE(target->isDeleted());

    EXPECT_TRUE(store.undoChatMsg(group, 2, target));
    EXPECT_TRUE(reloaded()->msgIsUndone());
    // An unknown id must also empty the target, which held a message before.
    EXPECT_FALSE(store.undoChatMsg(group, 99, target));
    EXPECT_FALSE(target);
}

TEST_F(DataStoreTest, RestoredReportOfAnotherUserGivesWayToTheLastMessage)
{
    add(sampleMessage(group, 1));
    const ChatMsgPtr report = sampleMessage(group, 2);
    report->setType(ChatMsgType::OwnReport);
    add(report);

    // Loads twice, since a correction made by the first load must not be repeated by the second:
    // the count stays at 1.
    for (int start = 0; start < 2; ++start) {
        const SessionPtr session = reloaded();
        EXPECT_EQ(session->msgID(), 1U);
        EXPECT_EQ(session->unreadCount(), 1U);
    }
}

TEST_F(DataStoreTest, AFetchedPreviewFillsTheGapAndAnEventIsTheOnlyUnread)
{
    auto known = std::make_shared<Session>(group);
    known->setMsgID(8);
    // An id with an unknown type is a preview still without its content. Message 7 has the wrong
    // id, the first 8 fills the gap, and the second 8 finds nothing left to fill.
    known->setMsgType(ChatMsgType::Unknown);
    known->setUnreadCount(3);
    Sessions visibleChanged;
    Sessions updated;
    ASSERT_TRUE(store.updateBySnapSessions({known}, visibleChanged, updated));

    EXPECT_FALSE(store.updateSessionLastMsg(sampleMessage(group, 7)));
    EXPECT_TRUE(store.updateSessionLastMsg(sampleMessage(group, 8)));
    EXPECT_FALSE(store.updateSessionLastMsg(sampleMessage(group, 8)));
    EXPECT_EQ(reloaded()->msgType(), ChatMsgType::Text);
    EXPECT_EQ(reloaded()->unreadCount(), 3U);

    const ChatMsgPtr event = sampleMessage(group, 9);
    event->setWeakUnread();
    // An event replaces the count: 3 becomes 0 with a weak one, then 1 with an ordinary one.
    EXPECT_EQ(store.updateUnreadByEventMsg(event)->unreadCount(), 0U);
    EXPECT_EQ(store.updateUnreadByEventMsg(sampleMessage(group, 10))->unreadCount(), 1U);
    EXPECT_EQ(reloaded()->topMsgID(), 10U);
    EXPECT_FALSE(store.updateUnreadByEventMsg(sampleMessage({501, ClusterType::Group}, 1)));
}

TEST_F(DataStoreTest, NoMessageGoesUncountedBetweenThreads)
{
    constexpr int perThread = 50;
    const auto arrive = [&] {
        for (int i = 0; i < perThread; ++i) {
            const ChatMsgPtr msg = sampleMessage(group, 0);
            // A local flag, as add() would let both threads write the fixture's isNewOrShown
            // unguarded.
            bool isNew = false;
            store.addChatMsg(msg, isNew);
        }
    };
    std::thread other(arrive);
    arrive();
    other.join();
    EXPECT_EQ(store.getAllUnreadCount(), 2U * perThread);
    EXPECT_EQ(reloaded()->unreadCount(), 2U * perThread);
}

} // namespace
