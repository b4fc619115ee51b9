/*
 * Checks the names and properties that are tracked for messages. The label functions are tried
 * alone on bare messages, while the reply goes through the whole engine and is read back from the
 * tracked signal. That test needs the quoted message stored and the log connected before the reply
 * is sent.
 */
#include "OutgoingTest.h"

#include "messaging/Tracking.h"
#include "platform/base/IxoTrack.h"

using namespace IxoEngine;
using namespace Testing;

TEST(TrackingLabels, NameEachKindForBothEvents)
{
    struct Case
    {
        ChatMsgType type;
        QString content;
        std::vector<quint64> mentions;
        QString send;
        QString operation;
    };
    // The order of the mentions counts: {0, 42} is labelled as a mention of everyone, {42, 0} as
    // one of a single person. The two events can name a kind differently, and an empty label means
    // that the event has no name for it.
    const Case cases[] = {
        {ChatMsgType::Text, "hi", {}, "文本", "文本"},
        {ChatMsgType::Text, "hi", {0, 42}, "文本—含@所有人", "文本—含@所有人"},
        {ChatMsgType::Text, "hi", {42, 0}, "文本—含@单人", "文本—含@单人"},
        {ChatMsgType::LinkCard, "{}", {}, "链接卡片—", "链接卡片—"},
        {ChatMsgType::LinkCard, R"({"linkName":"Atlas"})", {}, "链接卡片—Atlas", "链接卡片—Atlas"},
        {ChatMsgType::AccountBan, "{}", {}, "账号禁封", "账号封禁"},
        {ChatMsgType::BoardCard, "{}", {}, "", "分享板报卡片"},
        {ChatMsgType::PinTip, "{}", {}, "", "置顶消息"},
        {ChatMsgType::HiddenLessonReport, "{}", {}, "", ""},
        {ChatMsgType::Questionnaire, "{}", {}, "", ""},
    };
    for (const Case &c : cases) {
        ChatMsg msg;
        msg.setType(c.type);
        msg.setContent(c.content);
        msg.setMentions(c.mentions);
        EXPECT_EQ(IxoChatEngine::sendMessageTypeLabel(msg), c.send) << int(c.type) << c.content.toStdString();
        EXPECT_EQ(IxoChatEngine::operationTypeLabel(msg), c.operation)
            << int(c.type) << c.content.toStdString();
    }
}

using Tracking = OutgoingTest;

TEST_F(Tracking, AReplyByTheOwnerIsSummarised)
{
    // Owning the group is what gives the sender the class_role expected below.
    Sandbox::Sandbox::changeCluster(group,
                                    [](auto &cluster) { cluster.ownerUID = Sandbox::Sandbox::ownUid; });
    const ChatMsgPtr quoted = sampleMessage(group, 3);
    quoted->setContent(QString(120, 'x'));
    addMessage(quoted);

    SignalLog tracked(IxoTrack::instance(), &IxoTrack::tracked);
    engine->sentTextChatMsg(group, QString(120, 'y'), {}, 3, {}, nullptr);
    ASSERT_TRUE(tracked.waitFor(1));
    const QVariantMap properties = std::get<1>(tracked.last());
    EXPECT_EQ(properties.value("class_role").toString(), "班主任");
    EXPECT_EQ(properties.value("chat_type").toString(), "群聊");
    EXPECT_EQ(properties.value("class_name").toString(), "Algebra");
    EXPECT_TRUE(properties.value("is_reply_msg").toBool());
    // The quoted text and the reply have 120 characters each, and both are cut to 50.
    EXPECT_EQ(properties.value("original_msg_content").toString(), QString(50, 'x'));
    EXPECT_EQ(properties.value("reply_msg_content").toString(), QString(50, 'y'));
    EXPECT_FALSE(properties.contains("multiselect_id"));
    EXPECT_FALSE(properties.contains("fail_reason"));
}
