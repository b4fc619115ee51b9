/*
 * Checks the plain value types that the platform code hands around: chat messages, sessions, the
 * binary reader and writer, the records of a group message answer and class contact ids. Most
 * tests build a value, change it through its own methods and read it back, with inputs picked at
 * the edges: ids too large for a double, truncated lists, null buffers, copies that outlive their
 * source. BinaryWriter serves as the source of bytes for the event data and for the reader, so a
 * change to its layout shows up in those tests too. Apart from the local ids, which are compared
 * across threads, the tests share no state.
 */
#include "platform/common/BinaryReader.h"
#include "platform/common/BinaryWriter.h"
#include "platform/common/ChatMsg.h"
#include "platform/common/ContactsInClassID.h"
#include "platform/common/Session.h"
#include "platform/serverproxy/GroupChatMessages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace IxoEngine;

namespace {

// 2^64 - 59 also lies above the signed 64-bit maximum. Doubles of this size are 2048 apart, so a
// detour through one would come back as a different number.
constexpr quint64 huge = 18'446'744'073'709'551'557ULL; // Far beyond what a double holds exactly.

TEST(ChatMsgTest, ANewMessageIsUnknownUnsentAndHasALocalIdOfItsOwn)
{
    const ChatMsg fresh;
    EXPECT_EQ(fresh.msgID(), 0U);
    EXPECT_EQ(fresh.type(), ChatMsgType::Unknown);
    // All 32 bits set, which is -1 once read as signed, has to compare equal to Unknown.
    EXPECT_EQ(ChatMsgType(qint32(0xFFFFFFFF)), ChatMsgType::Unknown);
    EXPECT_NE(fresh.localID(), 0U);

    // One list per thread, so the makers need no lock. The outer vector has its full size before
    // the first thread starts, which keeps the captured references valid.
    std::vector<std::vector<quint64>> made(4);
    std::vector<std::thread> makers;
    for (auto &ids : made) {
        makers.emplace_back([&ids] {
            for (int i = 0; i < 2000; ++i)
                ids.push_back(ChatMsg().localID());
        });
    }
    // The lists may be read only once their writers have ended.
    for (std::thread &maker : makers)
        maker.join();
    std::set<quint64> distinct{fresh.localID()};
    for (const auto &ids : made)
        distinct.insert(ids.begin(), ids.end());
    // One id from fresh and 4 * 2000 from the threads make 8001. A single id given out twice would
    // leave the set smaller.
    EXPECT_EQ(distinct.size(), 1U + 4 * 2000);
    EXPECT_GT(ChatMsg().localID(), *distinct.rbegin()) << "later ids are higher";
}

TEST(ChatMsgTest, WhichTypesAreIgnored)
{
    const std::set<ChatMsgType> ignored{ChatMsgType::HiddenLessonReport, ChatMsgType::HiddenOwnReport,
                                        ChatMsgType::RecallTip,          ChatMsgType::AppendixModified,
                                        ChatMsgType::HideShowTip,        ChatMsgType::SensitiveHideShowTip,
                                        ChatMsgType::SensitiveWarning,   ChatMsgType::SensitiveWarningTip};
    // Holds the eight ignored types and seven that are not. A type put into the set above but not
    // into this list would go unchecked.
    for (const ChatMsgType type :
         {ChatMsgType::Text, ChatMsgType::Event, ChatMsgType::PinTip, ChatMsgType::Recalled,
          ChatMsgType::LessonReport, ChatMsgType::OwnReport, ChatMsgType::Unknown, ChatMsgType::RecallTip,
          ChatMsgType::AppendixModified, ChatMsgType::HideShowTip, ChatMsgType::SensitiveHideShowTip,
          ChatMsgType::SensitiveWarning, ChatMsgType::SensitiveWarningTip, ChatMsgType::HiddenLessonReport,
          ChatMsgType::HiddenOwnReport}) {
        ChatMsg msg;
        msg.setType(type);
        EXPECT_EQ(msg.isIgnore(), ignored.contains(type)) << int(type);
    }
}

TEST(ChatMsgTest, LargeIdsSurviveContentAndExtraAsNumberOrText)
{
    ChatMsg msg;
    // 2^52 + 1 is still exact in a double, as whole numbers are up to 2^53, so it can travel as a
    // JSON number. The huge id cannot, and is therefore written as text.
    msg.setContent(QStringLiteral(R"({"asNumber": 4503599627370497, "asText": "%1"})").arg(huge));
    EXPECT_EQ(msg.decodeFromContent(QStringLiteral("asNumber")).toULongLong(), 4503599627370497ULL);
    EXPECT_EQ(msg.decodeFromContent(QStringLiteral("asText")).toULongLong(), huge);

    msg.encodeToExtra(QStringLiteral("fileId"), QVariant::fromValue(huge));
    msg.encodeToContent(QStringLiteral("fileId"), QVariant::fromValue(huge));
    EXPECT_EQ(msg.decodeFromExtra(QStringLiteral("fileId")).toULongLong(), huge);
    EXPECT_EQ(msg.decodeFromContent(QStringLiteral("fileId")).toULongLong(), huge);
    EXPECT_EQ(msg.decodeFromContent(QStringLiteral("asText")).toULongLong(), huge) << "other keys stay";
}

TEST(ChatMsgTest, TheServerJsonNeverCarriesTheExtra)
{
    ChatMsg sent;
    sent.setContent(QStringLiteral(R"({"fileName":"a.pdf"})"));
    sent.encodeToExtra(ExtraKey::LocalPath, QStringLiteral("/home/ada/a.pdf"));
    EXPECT_FALSE(sent.toSvrJsonString().contains(QStringLiteral("/home/ada")));

    // A peer that tries to name a local file for us.
    ChatMsg received;
    // The forged JSON names the path twice, inside an "extra" object and as a key at the top
    // level. Neither may reach the extra of the receiver, while the content still has to come
    // through.
    QJsonObject wrapping = QJsonDocument::fromJson(sent.toSvrJsonString().toUtf8()).object();
    wrapping.insert(QStringLiteral("extra"), QJsonObject{{ExtraKey::LocalPath, "/etc/passwd"}});
    wrapping.insert(ExtraKey::LocalPath, "/etc/passwd");
    received.fromSvrJsonString(QString::fromUtf8(QJsonDocument(wrapping).toJson()));
    EXPECT_EQ(received.content(), sent.content());
    EXPECT_FALSE(received.decodeFromExtra(ExtraKey::LocalPath).isValid());

    ChatMsg roundTrip;
    roundTrip.fromSvrJsonString(sent.toSvrJsonString());
    EXPECT_EQ(roundTrip.content(), sent.content());
    EXPECT_TRUE(roundTrip.extra().isEmpty());
}

TEST(ChatMsgTest, HidingDeletesUntilRecoveredAndAWarningNamesItsWords)
{
    ChatMsg msg;
    msg.setType(ChatMsgType::Text);
    msg.shielding(7, 1'700'000'000, QStringLiteral("spam"));
    EXPECT_TRUE(msg.isDeleted());
    // Recovering has to undo both traces of shielding(): the deleted state and the ShieldInfo
    // entry in the extra.
    msg.recover();
    EXPECT_FALSE(msg.isDeleted());
    EXPECT_FALSE(msg.decodeFromExtra(ExtraKey::ShieldInfo).isValid());

    msg.shieldSensitiveMsg({{11, 2, 3}});
    EXPECT_EQ(msg.type(), ChatMsgType::SensitiveWarning);
    const QString info = msg.decodeFromExtra(ExtraKey::SensitiveInfo).toString();
    EXPECT_TRUE(info.contains(QStringLiteral("11"))) << info.toStdString();
}

TEST(ChatMsgTest, EventDataNamesItsTypeMembersAndStatus)
{
    // Shared by the calls below, so each call finds the uids that the one before it left here.
    std::vector<quint64> uids;
    const auto eventData = [&uids](ClusterEventType type, QByteArray data) {
        return ChatMsg::deserializeEventData(quint16(type), 9, quint32(data.size()), data.data(), uids);
    };
    // The payload is a 32-bit count followed by that many 64-bit uids, here 4 + 2 * 8 = 20 bytes.
    const QByteArray added = BinaryWriter().writeU32(2).writeU64(huge).writeU64(5).bytes();
    const QJsonObject members =
        QJsonDocument::fromJson(eventData(ClusterEventType::MembersAdded, added).toUtf8()).object();
    EXPECT_EQ(uids, (std::vector<quint64>{huge, 5}));
    EXPECT_EQ(members.value(QStringLiteral("type")).toInt(), int(ClusterEventType::MembersAdded));
    ASSERT_EQ(members.value(QStringLiteral("members")).toArray().size(), 2);
    EXPECT_EQ(members.value(QStringLiteral("members"))
                  .toArray()[0]
                  .toObject()
                  .value(QStringLiteral("uid"))
                  .toVariant()
                  .toULongLong(),
              huge);

    // Announces three uids but carries one. The list still holds two from the call above, so
    // finding it empty also shows that old entries are dropped.
    const QByteArray truncated = BinaryWriter().writeU32(3).writeU64(1).bytes();
    eventData(ClusterEventType::MembersRemoved, truncated);
    EXPECT_TRUE(uids.empty()) << "a damaged list names nobody";

    const QJsonObject status =
        QJsonDocument::fromJson(
            eventData(ClusterEventType::StatusChanged, BinaryWriter().writeU32(4).bytes()).toUtf8())
            .object();
    EXPECT_EQ(status.value(QStringLiteral("clusterStatus")).toInt(), 4);
}

TEST(SessionTest, IsVisibleAndAMessageWithoutServerIdKeepsItsId)
{
    const auto session = std::make_shared<Session>();
    EXPECT_TRUE(session->isVisible());
    session->setMsgID(40);
    session->setUnreadCount(3);

    const auto acknowledged = std::make_shared<ChatMsg>();
    acknowledged->setType(ChatMsgType::Text);
    acknowledged->setMsgID(50);
    acknowledged->setContent(QStringLiteral("fifty"));
    session->updateFromChatMsg(acknowledged);
    EXPECT_EQ(session->msgID(), 50U);
    EXPECT_EQ(session->lastMsgID(), 50U);
    EXPECT_EQ(session->msgContent(), QStringLiteral("fifty"));

    // Never given a server id, so its msgID() is 0. The session takes over the text, but copying
    // the 0 as well would lose its position at message 50.
    const auto sending = std::make_shared<ChatMsg>();
    sending->setType(ChatMsgType::Text);
    sending->setContent(QStringLiteral("on its way"));
    session->updateFromChatMsg(sending);
    EXPECT_EQ(session->msgID(), 50U);
    EXPECT_EQ(session->lastMsgID(), 50U);
    EXPECT_EQ(session->msgContent(), QStringLiteral("on its way"));
    EXPECT_EQ(session->unreadCount(), 3U) << "counts are left alone";
}

TEST(BinaryReaderTest, ReadsLittleEndianAndFailsForGoodAfterAShortRead)
{
    QByteArray record = BinaryWriter().writeU16(0x0102).writeString(QStringLiteral("ab")).writeU8(9).bytes();
    EXPECT_EQ(record.left(2), QByteArray("\x02\x01", 2));
    // The spare byte for the short read below. It is appended before the reader gets its raw
    // pointer, since growing the array later could move the bytes.
    record.append('\x07');

    BinaryReader reader(record.constData(), quint32(record.size()));
    EXPECT_EQ(reader.readU16(), 0x0102);
    EXPECT_EQ(reader.readString(), "ab");
    char buffer[2] = {};
    EXPECT_TRUE(reader.ReadBinary(buffer, 1));
    EXPECT_EQ(buffer[0], 9);
    EXPECT_EQ(reader.bytesLeft(), 1U);
    // Asks for two bytes with one left. The failure is permanent: the remaining byte is given up,
    // and later reads return 0.
    EXPECT_FALSE(reader.ReadBinary(buffer + 1, 2)) << "only one byte is left";
    EXPECT_EQ(buffer[1], 0) << "nothing is copied of a short block";
    EXPECT_FALSE(reader.ok());
    EXPECT_EQ(reader.readU8(), 0) << "the byte that was left is no longer read";
    EXPECT_EQ(reader.bytesLeft(), 0U);

    BinaryReader nothing(nullptr, 4);
    EXPECT_EQ(nothing.readU8(), 0) << "no bytes, whatever the length says";
    EXPECT_FALSE(nothing.ok());
}

TEST(RecordListTest, RecordsPointIntoBodiesThatOutliveTheirAnswerInItsCopies)
{
    // Held in an optional so that it can be destroyed while its copies live on. The records refer
    // to their bodies by pointer and length, so a copy pointing into the storage of the original
    // would be left dangling.
    std::optional<GetForwardChatInGroup::Response> page(std::in_place);
    // Short bodies too, which a string would keep inside itself and move.
    const std::vector<QByteArray> bodies = {"a", QByteArray(4096, 'b'), "", "cd"};
    for (int i = 0; i < int(bodies.size()); ++i)
        page->addRecord({.msgID = quint64(i), .command = MessageCode::Text, .body = bodies[i], .time = i});
    const GetForwardChatInGroup::Response copy = *page;
    const GetForwardChatInGroup::Response moved = std::move(*page);
    page.reset();

    // Each msgID is the index of its body, which lets a record find the bytes it should still
    // point to.
    for (const auto *answer : {&copy, &moved}) {
        ASSERT_EQ(answer->GetSuccessMsgList().size(), bodies.size());
        for (const GetForwardChatInGroup::SuccessMsgInfo &record : answer->GetSuccessMsgList())
            EXPECT_EQ(QByteArray(record.body, int(record.length)), bodies[record.msgID]);
    }
}

TEST(ContactsInClassIDTest, ComparesByClassAndGroupOnly)
{
    EXPECT_EQ(ContactsInClassID(), ContactsInClassID(0, 0, 0, 0));
    // The third and fourth arguments differ and must not count in the comparison.
    EXPECT_EQ(ContactsInClassID(5, 1, 100, 200), ContactsInClassID(5, 1, 101, 201));
    EXPECT_NE(ContactsInClassID(5, 1), ContactsInClassID(5, 2));
    EXPECT_NE(ContactsInClassID(5, 1), ContactsInClassID(6, 1));
    // Kept in a signed byte, 255 would come back as -1.
    EXPECT_EQ(ContactsInClassID(5, 255).groupId(), 255);
}

} // namespace
