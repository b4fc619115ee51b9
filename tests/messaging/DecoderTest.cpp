/*
 * Builds binary message bodies, passes each one to the decoder of a running engine, and checks the
 * message that comes back. A table in the single test pairs a command and a body with a check. The
 * fixture first stores two messages, which the hide, show, pin, warning and recall bodies refer to
 * by id. Those targets are shared by the whole table, so the order of the cases matters: a later
 * one meets whatever an earlier one did to them. A record that ends early is told by a null
 * message, not by the decoder's return value.
 */
#include "IncomingTest.h"

#include "engine/ChatEngineImpl.h"
#include "platform/webproxy/FileTransferStatus.h"
#include "sandbox/chat/Bodies.h"
#include "transfer/ChatImageFiles.h"

#include <QDataStream>
#include <QFile>

using namespace IxoEngine;
using namespace Testing;
namespace Bodies = Sandbox::Bodies;

namespace {

// Both ids differ from 100, the id that decode() gives the message being decoded, so a command and
// its target are never the same message. The id 999 in the table is that of no message stored
// here.
constexpr quint64 storedText = 40;
constexpr quint64 storedUnknown = 41;

// Goes through ChatMsg's own server form instead of hand-written JSON, so the content has the
// shape the engine itself writes. The text case passes "hi all" here and expects content() to give
// the same words back.
std::string json(const char *content)
{
    ChatMsg msg;
    msg.setContent(QString::fromUtf8(content));
    return msg.toSvrJsonString().toStdString();
}

/// Cuts the last \a bytes off \a body.
QByteArray cut(QByteArray body, int bytes = 1)
{
    // The parameter is a copy, so the caller's body keeps its length; the table cuts the shared
    // text body twice and also uses it whole. The default of one byte is the smallest possible
    // shortage.
    body.chop(bytes);
    return body;
}

// A file that can't be opened gives an empty array, so comparing it with non-empty bytes also
// proves that the file exists.
QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes a count followed by the ids in QDataStream's default big-endian order. Two ids give 4 + 2
// * 8 = 20 bytes.
QByteArray mentionList(const std::vector<quint64> &uids)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The cast fixes the count at four bytes, as the width of size() depends on the platform.
    stream << qint32(uids.size());
    for (const quint64 uid : uids)
        stream << uid;
    return bytes;
}

// A message without a transferState reads as 0, so types that carry no file can be asked too.
bool isShareComplete(const ChatMsg &msg)
{
    return FileTransferStatusOp::hasStatus(msg.decodeFromExtra("transferState", 0).toInt(),
                                           FileTransferStatus::ShareComplete);
}

} // namespace

class Decoder : public IncomingTest
{
protected:
    void SetUp() override
    {
        IncomingTest::SetUp();
        addMessage(sampleMessage(group, storedText));
        // The recall case targets this message. Its type is set before it is stored, so the later
        // change to Recalled is seen to start from Unknown.
        const ChatMsgPtr unknown = sampleMessage(group, storedUnknown);
        unknown->setType(ChatMsgType::Unknown);
        addMessage(unknown);
    }

    /// The record's message after decoding, or null when the record ended.
    ChatMsgPtr decode(quint32 command, QByteArray body)
    {
        // These fields are not part of the body, so they are filled in before decoding. The
        // decoder can null this pointer, which is why the caller must use the returned one and not
        // assume a message.
        ChatMsgPtr msg = std::make_shared<ChatMsg>();
        msg->setClusterID(group);
        msg->setMsgID(100);
        msg->setTalkerUID(peer);
        msg->setTime(1'700'000'100);
        auto &decoder = static_cast<IxoChatEngine::ChatEngineImpl *>(engine)->incoming().decoder;
        // True is expected even for bodies that end early, so a new failing case must be told by
        // its null message. Since body is a non-const copy, data() gives the decoder a buffer that
        // is not shared with the table.
        EXPECT_TRUE(decoder.deserializeMsgData(group, command, quint32(body.size()), body.data(), msg));
        return msg;
    }
};

TEST_F(Decoder, BodiesOfEveryCommand)
{
    using Check = std::function<void(const ChatMsgPtr &)>;
    // The ASSERT leaves only the inner lambda, so a null message fails its own case and the loop
    // goes on with the next. An empty extra check is allowed, as an empty std::function tests as
    // false.
    const auto typed = [](ChatMsgType type, Check more = {}) {
        return [type, more](const ChatMsgPtr &msg) {
            ASSERT_TRUE(msg);
            EXPECT_EQ(msg->type(), type);
            if (more)
                more(msg);
        };
    };
    // Expected where the body itself runs out. An event whose member list is cut to 12 bytes is
    // different: it still gives an Event message.
    const auto ended = [](const ChatMsgPtr &msg) { EXPECT_FALSE(msg); };
    // Looks the message up at each call, so a check sees the stored state after its command was
    // decoded.
    const auto target = [this](quint64 id) { return storedMsg(group, id); };

    const QByteArray text = Bodies::text(7, json("hi all"), {peer, MentionAll}, "push");
    const QByteArray image = Bodies::attachment(0, 1, json(R"({"fileId":"pic"})"), "jpeg", "");
    const QByteArray oneWord = Bodies::warning(storedText, {{2, 5}});
    // Three bodies claim far more than they carry: 0xFFFF mentions followed by one id, a block of
    // 4294967295 bytes with none present, and 4294967295 words followed by a single number. Each
    // must end the record. "hide" comes before "show" on purpose, as the show is expected to clear
    // the deletion that the hide has set.
    const struct
    {
        const char *name;
        quint32 command;
        QByteArray body;
        Check check;
    } cases[] = {
        {"text", MessageCode::Text, text,
         typed(ChatMsgType::Text,
               [](const ChatMsgPtr &msg) {
                   EXPECT_EQ(msg->content(), "hi all");
                   EXPECT_EQ(msg->quoteMsgID(), 7u);
                   // True although own is not listed, because MentionAll is. The next case lists
                   // peer alone and expects false.
                   EXPECT_TRUE(msg->isMentionMe());
                   EXPECT_EQ(msg->pushContent(), "push");
               })},
        {"text for others", MessageCode::Text, Bodies::text(0, json("x"), {peer}, ""),
         typed(ChatMsgType::Text, [](const ChatMsgPtr &msg) { EXPECT_FALSE(msg->isMentionMe()); })},
        {"text cut short", MessageCode::Text, cut(text), ended},
        {"text with too many mentions", MessageCode::Text,
         IxoEngine::BinaryWriter().writeU64(0).writeString("x").writeU16(0xFFFF).writeU64(1).bytes(), ended},
        {"notice", MessageCode::RichText, Bodies::notice(0, 21, 9, json("{}"), "n"),
         typed(ChatMsgType::Notice,
               [](const ChatMsgPtr &msg) { EXPECT_EQ(msg->decodeFromExtra("contentID").toString(), "9"); })},
        {"image", MessageCode::Attachment, image,
         typed(ChatMsgType::Image,
               [](const ChatMsgPtr &msg) {
                   // The thumbnail comes inside the body, so the transfer already counts as
                   // complete, and the bytes are found under the fileId of the content.
                   EXPECT_TRUE(isShareComplete(*msg));
                   EXPECT_EQ(fileContent(IxoChatEngine::chatImages.getChatImageThumbnail("pic")), "jpeg");
               })},
        {"image with a block past the end", MessageCode::Attachment,
         IxoEngine::BinaryWriter()
             .writeU64(0)
             .writeU16(1)
             .writeString(R"({"fileId":"big"})")
             .writeU32(~0u)
             .bytes(),
         ended},
        {"image of a hostile id", MessageCode::Attachment,
         Bodies::attachment(0, 1, json(R"({"fileId":"../../../x"})"), "jpeg", ""), typed(ChatMsgType::Image)},
        {"voice of a hostile id", MessageCode::Attachment,
         Bodies::attachment(0, 4, json(R"({"audioID":"../../y"})"), "ogg", ""), typed(ChatMsgType::Voice)},
        {"video with a cover", MessageCode::Attachment,
         Bodies::attachment(0, 6, json(R"({"fileName":"a.MP4"})"), "cover", "p"),
         typed(ChatMsgType::File,
               [](const ChatMsgPtr &msg) {
                   // The content sent holds just a fileName, so this id was added during decoding
                   // and has to be read back to find the file. The name ends in "MP4", which shows
                   // that capitals still count as a video.
                   const QString cover = msg->decodeFromExtra("coverImageId").toString();
                   EXPECT_EQ(fileContent(IxoChatEngine::chatImages.getChatImageThumbnail(cover)), "cover");
                   // The push text follows the cover block, so the right value shows that the
                   // block was read to its exact end.
                   EXPECT_EQ(msg->pushContent(), "p");
               })},
        {"video without a cover", MessageCode::Attachment,
         Bodies::attachment(0, 6, json(R"({"fileName":"a.mp4"})"), "", ""),
         typed(ChatMsgType::File,
               [](const ChatMsgPtr &msg) { EXPECT_FALSE(msg->decodeFromExtra("coverImageId").isValid()); })},
        {"other file", MessageCode::Attachment,
         Bodies::attachment(0, 6, json(R"({"fileName":"a.txt"})"), {}, "p"),
         typed(ChatMsgType::File, [](const ChatMsgPtr &msg) { EXPECT_EQ(msg->pushContent(), "p"); })},
        {"mute notice", MessageCode::Attachment, Bodies::attachment(0, 11, json("{}"), {}, ""),
         typed(ChatMsgType::MuteNotice,
               [](const ChatMsgPtr &msg) {
                   EXPECT_TRUE(msg->isWeakUnread());
                   EXPECT_FALSE(isShareComplete(*msg));
               })},
        {"meeting", MessageCode::Attachment, Bodies::attachment(0, 12, json("{}"), mentionList({own, 5}), ""),
         typed(ChatMsgType::Meeting,
               [](const ChatMsgPtr &msg) {
                   // For a meeting the attached block is a list of mentions, not a picture, and
                   // the order of the ids is kept.
                   EXPECT_EQ(msg->mentions(), (std::vector<quint64>{own, 5}));
               })},
        {"micro-lesson", MessageCode::Attachment, Bodies::attachment(0, 19, json("{}"), "tiny", ""),
         typed(ChatMsgType::MicroLesson,
               [](const ChatMsgPtr &msg) {
                   // The content was an empty object, so the uuid comes from decoding and is the
                   // key of the saved picture.
                   const QString uuid = msg->decodeFromExtra("uuid").toString();
                   EXPECT_EQ(fileContent(IxoChatEngine::chatImages.getChatImageThumbnail(uuid)), "tiny");
               })},
        {"hide of a missing message", MessageCode::HideShow, Bodies::command(999, 1),
         typed(ChatMsgType::HideShowTip)},
        {"hide", MessageCode::HideShow, Bodies::command(storedText, 1),
         typed(ChatMsgType::HideShowTip,
               [&](const ChatMsgPtr &) { EXPECT_TRUE(target(storedText)->isDeleted()); })},
        {"show", MessageCode::SensitiveHideShow, Bodies::command(storedText, 0),
         typed(ChatMsgType::SensitiveHideShowTip,
               [&](const ChatMsgPtr &) { EXPECT_FALSE(target(storedText)->isDeleted()); })},
        {"hide cut short", MessageCode::HideShow, cut(Bodies::command(storedText, 1)), ended},
        {"hidden text", MessageCode::HiddenMessage, Bodies::hidden(1, 2, MessageCode::Text, text),
         typed(ChatMsgType::Text,
               [](const ChatMsgPtr &msg) {
                   // The inner body is decoded by its inner command, so the result is a Text like
                   // the first case, with the deleted mark added. An inner body that is cut short
                   // ends the whole record.
                   EXPECT_EQ(msg->content(), "hi all");
                   EXPECT_TRUE(msg->isDeleted());
               })},
        {"hidden unknown", MessageCode::SensitiveHiddenMessage,
         Bodies::hidden(1, 2, MessageCode::SpecificMessages, "??"),
         typed(ChatMsgType::Unknown, [](const ChatMsgPtr &msg) { EXPECT_TRUE(msg->isDeleted()); })},
        {"hidden text cut short", MessageCode::HiddenMessage,
         Bodies::hidden(1, 2, MessageCode::Text, cut(text)), ended},
        {"warning", MessageCode::SensitiveWarning, oneWord,
         typed(ChatMsgType::SensitiveWarning,
               [](const ChatMsgPtr &msg) {
                   EXPECT_EQ(msg->decodeFromExtra("SensitiveMsgId").toULongLong(), storedText);
                   EXPECT_TRUE(msg->decodeFromExtra("sensitiveInfo").toString().contains("wordInfos"));
               })},
        {"warning of too many words", MessageCode::SensitiveWarning,
         IxoEngine::BinaryWriter().writeU64(storedText).writeU32(~0u).writeU32(1).bytes(), ended},
        {"event", MessageCode::ClusterEvent, Bodies::event(2, 1, {}),
         typed(ChatMsgType::Event, [](const ChatMsgPtr &msg) { EXPECT_TRUE(msg->isWeakUnread()); })},
        {"event of too many members", MessageCode::ClusterEvent,
         Bodies::event(4, 1, members({1, 2}).left(12)), typed(ChatMsgType::Event)},
        {"recall", MessageCode::Recall, Bodies::recall(storedUnknown),
         typed(ChatMsgType::RecallTip,
               [&](const ChatMsgPtr &) {
                   // The decoded message is only the tip; the recall itself shows on the stored
                   // message it names.
                   EXPECT_EQ(target(storedUnknown)->type(), ChatMsgType::Recalled);
                   EXPECT_TRUE(target(storedUnknown)->isUndone());
               })},
        {"recalled",
         MessageCode::RecalledMessage,
         {},
         typed(ChatMsgType::Recalled, [](const ChatMsgPtr &msg) { EXPECT_TRUE(msg->isUndone()); })},
        {"appendix", MessageCode::AppendixModified, {}, typed(ChatMsgType::AppendixModified)},
        {"pin", MessageCode::Pin, Bodies::command(storedText, 1),
         typed(ChatMsgType::PinTip, [](const ChatMsgPtr &msg) { EXPECT_TRUE(msg->isMessageTop()); })},
        {"unknown command", MessageCode::SpecificMessages, text, typed(ChatMsgType::Unknown)},
    };
    for (const auto &[name, command, body, check] : cases) {
        SCOPED_TRACE(name);
        // decode() returns before the check starts, so checks that use target() find the command's
        // effect in place.
        check(decode(command, body));
    }
    // The image and voice ids that contain "../" decode to ordinary messages, so their cases can't
    // tell where a file went. This looks once, after the whole table has written its files.
    EXPECT_EQ(filesOutsideMedia(), QStringList());
}
