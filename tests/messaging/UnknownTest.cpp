/*
 * Checks the pass that decodes kept bodies of unknown messages again, once a version may have
 * learned to read them. Each test stores records, signals the end of the contacts sync to start
 * the pass, and then looks at the messages and at the records that are left. A record leaves when
 * it has been used or is outdated, and stays when it still can't be decoded or its message isn't
 * stored.
 */
#include "IncomingTest.h"

#include "harness/LogCapture.h"
#include "messaging/UnknownMessages.h"
#include "platform/common/DataBaseEngine.h"
#include "sandbox/chat/Bodies.h"
#include "transfer/ChatImageFiles.h"

#include <QCoreApplication>
#include <QFile>

using namespace IxoEngine;
using namespace Testing;
using Source = UnknownMsgRecord::Source;

namespace {

// The length is taken from the body that is passed, so the two can't disagree.
UnknownMsgRecord keptRecord(const ChatMsg &msg, ChatMsgType receivedType, Source source, quint32 command,
                            const QByteArray &body)
{
    return IxoChatEngine::makeUnknownRecord(msg, receivedType, source, command, quint32(body.size()),
                                            body.constData());
}

} // namespace

class Unknown : public IncomingTest
{
protected:
    void SetUp() override
    {
        // The pass is remembered for each version: a version of its own makes it run.
        static int run = 0;
        // The static counter runs on through the tests of a process: 9.1, then 9.2. It is applied
        // before the base SetUp(), so the new version is in place for whatever that starts.
        QCoreApplication::setApplicationVersion(QString("9.%1").arg(++run));
        IncomingTest::SetUp();
    }

    ChatMsgPtr unknownMessage(quint64 msgId) const
    {
        const ChatMsgPtr msg = sampleMessage(group, msgId);
        msg->setType(ChatMsgType::Unknown);
        return addMessage(msg);
    }

    // Reads from the start, with a limit well above the hundred records that a test here keeps.
    static std::vector<UnknownMsgRecord> records()
    {
        std::vector<UnknownMsgRecord> kept;
        DataBaseEngine::instance()->queryUnknownMsgs(kept, 0, 1000);
        return kept;
    }

    // The end of the contacts sync is what sets off the pass.
    void syncContacts()
    {
        Q_EMIT ContactsEngine::instance()->syncSnapshotComplete();
        settle();
    }
};

TEST_F(Unknown, KeptBodiesAreDecodedAgainOnceForEachVersion)
{
    const ChatMsgPtr image = unknownMessage(10);
    const ChatMsgPtr future = unknownMessage(11);
    const ChatMsgPtr text = unknownMessage(12);
    // Never stored, so its record finds no message to update.
    const ChatMsg gone = *sampleMessage(group, 13);
    image->setContent(R"({"fileId":"later"})");
    store().saveChatMsg(image);

    const ClusterID previewed = Sandbox::Sandbox::addGroup(501);
    const SessionPtr session = sampleSession(previewed, 5);
    session->setMsgType(ChatMsgType::Unknown);
    receiveSnapshot({session});
    ChatMsg preview = *sampleMessage(previewed, 5);
    // The session shows message 5, so a kept preview of message 4 is out of date and must not
    // change it.
    ChatMsg movedOn = *sampleMessage(previewed, 4);
    ContactsEngine::instance()->setBackend(
        {.decodePreview = [](quint32 command, const QByteArray &, Session &s) {
            if (command == MessageCode::Text)
                s.setMsgType(ChatMsgType::Text);
        }});

    store().saveUnknownMsgs({
        keptRecord(*image, ChatMsgType::Image, Source::Attachment, MessageCode::Attachment, "jpeg"),
        keptRecord(*future, ChatMsgType::Unknown, Source::Record, 0x03060070, "?"),
        keptRecord(*text, ChatMsgType::Unknown, Source::Record, MessageCode::Text,
                   Sandbox::Bodies::text(0, R"({"msgContent":"now known"})", {}, {})),
        keptRecord(gone, ChatMsgType::Image, Source::Attachment, MessageCode::Attachment, "x"),
        keptRecord(preview, ChatMsgType::Unknown, Source::SessionPreview, MessageCode::Text, "t"),
        keptRecord(movedOn, ChatMsgType::Unknown, Source::SessionPreview, MessageCode::Text, "t"),
    });
    SignalLog updated(engine, &ChatEngine::updateSessions);
    LogCapture log;
    syncContacts();

    EXPECT_EQ(storedMsg(group, 10)->type(), ChatMsgType::Image);
    QFile thumbnail(IxoChatEngine::chatImages.getChatImageThumbnail("later"));
    // The body of the attachment becomes the thumbnail of the file id in the message's content.
    ASSERT_TRUE(thumbnail.open(QIODevice::ReadOnly));
    EXPECT_EQ(thumbnail.readAll(), "jpeg");
    EXPECT_EQ(storedMsg(group, 11)->type(), ChatMsgType::Unknown);
    EXPECT_EQ(storedMsg(group, 12)->content(), "now known");
    EXPECT_EQ(engine->findSession(previewed)->msgType(), ChatMsgType::Text);
    ASSERT_EQ(updated.count(), 1);
    EXPECT_EQ(std::get<0>(updated.last()).at(0)->clusterID(), previewed);

    std::vector<quint64> left;
    for (const UnknownMsgRecord &record : records())
        left.push_back(record.msgID);
    // 11 is of a command that is still unknown and 13 has no stored message. The other four
    // records are gone, the outdated preview among them.
    EXPECT_EQ(left, (std::vector<quint64>{11, 13}));
    EXPECT_EQ(log.count("loadUnknownMsgs finished"), 1);

    syncContacts();
    // The second sync adds no start to the log, because the pass has already run for this version.
    EXPECT_EQ(log.count("start loadUnknownMsgs"), 1);
}

TEST_F(Unknown, RecordsAreTakenAHundredAtATime)
{
    std::vector<UnknownMsgRecord> kept;
    for (quint64 id = 1; id <= 100; ++id)
        kept.push_back(
            keptRecord(*unknownMessage(id), ChatMsgType::Unknown, Source::Record, 0x03060070, "?"));
    store().saveUnknownMsgs(kept);
    LogCapture log;
    syncContacts();
    // A hundred records fill the first batch exactly, so only a second query shows that there are
    // no more.
    EXPECT_EQ(log.count("UnknownMsgs Size:"), 2);
    EXPECT_EQ(records().size(), 100u);
}
