/*
 * Sends an existing message to another cluster by sorting its type into a form and calling the
 * engine slot that suits that form. forwardFormOf() makes the choice, forwardMessage() may
 * override it for a deleted message and then acts on it, and msgToString() supplies the words
 * where the message itself can't go. A caller can ask acceptsForwards() about the target
 * beforehand, since forwardMessage() doesn't check it.
 */
#include "messaging/Forwarding.h"

#include "IxoChatEngine/ChatEngine.h"
#include "messaging/Outbox.h"
#include "platform/base/IxoTime.h"
#include "platform/contacts/ContactsEngine.h"
#include "platform/core/CoreEngine.h"
#include "transfer/ChatImageFiles.h"

namespace IxoChatEngine {

namespace {

enum class ForwardForm {
    None,
    SubstituteText,
    Text,
    Image,
    MicroLesson,
    SharedFile,
    RichText,
    ContentOnly,
};

// A type that is given SubstituteText here also needs its own case in msgToString(); without one,
// an empty text would be sent. Types that aren't listed can't be forwarded.
ForwardForm forwardFormOf(ChatMsgType type)
{
    switch (type) {
    case ChatMsgType::TempClassroom:
    case ChatMsgType::UserCard:
    case ChatMsgType::Voice:
    case ChatMsgType::Notice:
    case ChatMsgType::Unknown:
        return ForwardForm::SubstituteText;
    case ChatMsgType::Text:
        return ForwardForm::Text;
    case ChatMsgType::Image:
        return ForwardForm::Image;
    case ChatMsgType::MicroLesson:
        return ForwardForm::MicroLesson;
    case ChatMsgType::File:
    case ChatMsgType::Homework:
    case ChatMsgType::Exam:
    case ChatMsgType::TestPaper:
        return ForwardForm::SharedFile;
    case ChatMsgType::RichText:
        return ForwardForm::RichText;
    case ChatMsgType::Sticker:
    case ChatMsgType::ClassCard:
    case ChatMsgType::LinkCard:
        return ForwardForm::ContentOnly;
    default:
        return ForwardForm::None;
    }
}

void forwardWithThumbnail(ChatEngine &engine, const ChatMsg &msg, const ClusterID &target,
                          const QByteArray &thumbnail)
{
    engine.sentAttachChatMsg(msg.type(), target, qulonglong(thumbnail.size()), thumbnail.constData(),
                             msg.content(), msg.extra());
}

// Empty when the thumbnail can't be read, which the two callers treat differently: an image is
// then not forwarded, a micro lesson is.
std::optional<QByteArray> thumbnailOf(const QVariant &imageId)
{
    return readThumbnail(chatImages.getChatImageThumbnail(imageId.toString()));
}

QString inBrackets(const QString &text)
{
    return QStringLiteral("[%1]").arg(text);
}

} // namespace

bool acceptsForwards(const ClusterID &target)
{
    // A cluster that the contacts don't know passes, and so does a target that isn't a group. Only
    // a known group is asked whether it is valid for the current user.
    const auto cluster = ContactsEngine::instance()->getClusterInfo(target, false);
    return !cluster || target.type() != ClusterType::Group
           || cluster->isValid(CoreEngine::instance()->getCurrentUid());
}

bool forwardMessage(ChatEngine &engine, const ChatMsgPtr &msg, const ClusterID &target)
{
    ForwardForm form = forwardFormOf(msg->type());
    // A deleted message must not leak its content, so the blocked text replaces it whatever its
    // type. The type None is left alone, so that a message that couldn't be forwarded before its
    // deletion is still refused after it.
    if (form != ForwardForm::None && msg->isDeleted())
        form = ForwardForm::SubstituteText;

    switch (form) {
    case ForwardForm::None:
        return false;
    case ForwardForm::SubstituteText:
        engine.sentTextChatMsg(target, msgToString(*msg));
        break;
    case ForwardForm::Text:
        engine.sentTextChatMsg(target, msg->content());
        break;
    case ForwardForm::Image: {
        const auto thumbnail = thumbnailOf(msg->decodeFromContent(ContentKey::FileId, QString()));
        // Returns before anything is sent, so false means that the target received nothing.
        if (!thumbnail)
            return false;
        forwardWithThumbnail(engine, *msg, target, *thumbnail);
        break;
    }
    case ForwardForm::MicroLesson:
        forwardWithThumbnail(
            engine, *msg, target,
            thumbnailOf(msg->decodeFromExtra(ExtraKey::Uuid, QString())).value_or(QByteArray()));
        break;
    case ForwardForm::SharedFile:
        // The share carries the present time, not the time of the original message.
        engine.shareFile(msg->type(), target, uint(IxoTime::getSecsSinceEpoch()), msg->content(),
                         engine.makeShareExtra(msg));
        break;
    case ForwardForm::RichText:
        engine.sentRichTextChatMsg(target, msg->type(), msg->content(), msg->extra());
        break;
    case ForwardForm::ContentOnly:
        engine.sentNoAttachChatMsg(msg->type(), target, msg->content());
        break;
    }
    return true;
}

QString msgToString(const ChatMsg &msg)
{
    // Comes before the switch, so that a deleted voice message, for example, reads as blocked and
    // not as a voice message.
    if (msg.isDeleted())
        return inBrackets(qtTrId("ID_MsgReply_MsgBlocked"));

    switch (msg.type()) {
    case ChatMsgType::TempClassroom:
        return qtTrId("ID_MeetingChatList_TempClassroom");
    case ChatMsgType::UserCard:
        return qtTrId("ID_MeetingChatList_Card");
    case ChatMsgType::Voice:
        return qtTrId("ID_MeetingChatList_Voice");
    case ChatMsgType::Notice:
        return qtTrId("ID_MeetingChatList_Notice");
    case ChatMsgType::Unknown:
        return inBrackets(qtTrId("ID_MsgSelect_UnsupportMsgType"));
    default:
        return {};
    }
}

} // namespace IxoChatEngine
