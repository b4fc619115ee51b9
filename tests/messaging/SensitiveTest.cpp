#include "IncomingTest.h"

#include "IxoChatEngine/SensitiveChatManager.h"

using namespace IxoEngine;
using namespace Testing;

using Words = std::vector<SensitiveWarningChatMsgInform::WordInfo>;
using Sensitive = IncomingTest;

namespace {

bool isMarked(const ChatMsgPtr &msg)
{
    return msg->decodeFromExtra("IsSensitiveMsg", false).toBool();
}

} // namespace

TEST_F(Sensitive, AWarningInAnOpenChatIsReportedAtOnceWithTheLastLevelTwoMatch)
{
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
    const quint64 warning = server().warn(group, target->msgID(), {{2, 5}, {1, 3}, {2, 6}});
    settle();
    EXPECT_EQ(order, (std::vector<QString>{"captured 6", QString("tip %1").arg(target->msgID())}));
    EXPECT_TRUE(isMarked(storedMsg(group, target->msgID())));

    const ChatMsgPtr tip = storedMsg(group, warning);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->type(), ChatMsgType::SensitiveWarningTip);
    EXPECT_EQ(tip->decodeFromExtra("SensitiveMsgId").toULongLong(), target->msgID());
}

TEST_F(Sensitive, TheUsersOwnMessageIsNotMarked)
{
    SignalLog captured(engine, &ChatEngine::capturedSensitiveInfo);
    const ChatMsgPtr own = receive({Sandbox::Sandbox::ownUid, "my words"});
    const quint64 warning = server().warn(group, own->msgID(), {{2, 5}});
    settle();
    EXPECT_EQ(captured.count(), 0);
    EXPECT_FALSE(isMarked(storedMsg(group, own->msgID())));
    EXPECT_TRUE(storedMsg(group, warning));
}

TEST_F(Sensitive, AWarnedMessageThatIsNotStoredIsFetchedFirst)
{
    SignalLog captured(engine, &ChatEngine::capturedSensitiveInfo);
    const quint64 target = server().remember(group, {peer, "said while away"});
    server().warn(group, target, {{1, 4}});
    ASSERT_TRUE(captured.waitFor(1));
    EXPECT_EQ(captured.last(), std::tuple(group, 0));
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
    int type = 0;
    EXPECT_TRUE(SensitiveChatManager::instance().hasSensitiveInfo(0, closed, type));
    EXPECT_EQ(type, 7);
}

TEST_F(Sensitive, AFloatingChatIsToldAtOnceAndAClosedOneWithoutSessionIsOnlyMarked)
{
    const ClusterID floating = Sandbox::Sandbox::addGroup(502);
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
    store().saveChatMsg(sampleMessage(sessionless, 9));
    server().warn(sessionless, 9, {{2, 4}});
    settle();
    EXPECT_EQ(captured.count(), 1);
    EXPECT_TRUE(isMarked(storedMsg(sessionless, 9)));
    int type = 0;
    EXPECT_FALSE(SensitiveChatManager::instance().hasSensitiveInfo(0, sessionless, type));
}
