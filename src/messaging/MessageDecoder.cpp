/*
 * Applies parsed record bodies to messages, and to the stored messages, media and member names
 * that they concern. A stored record is parsed whole, then std::visit picks the apply() overload
 * for its struct. Attachments from records and online ones meet in markAttachment() and
 * applyData(), which go by the message's type and content, so both must be set before. A body
 * about another message changes that one through the store, while the message in hand becomes the
 * tip that tells of it.
 */
#include "messaging/MessageDecoder.h"

#include "messaging/ClusterEvents.h"
#include "messaging/MemberLookup.h"
#include "platform/base/IxoBaseUtils.h"
#include "platform/core/CoreEngine.h"
#include "platform/serverproxy/Codes.h"
#include "platform/webproxy/FileTransferStatus.h"
#include "store/DataStore.h"
#include "store/RecallRule.h"
#include "support/Logging.h"
#include "transfer/ChatImageFiles.h"
#include "transfer/MediaPaths.h"
#include "transfer/PlainId.h"

#include <QDataStream>

#include <algorithm>

namespace IxoChatEngine {
namespace {

// The types for which markAttachment() keeps a transfer state in the extra data.
bool isTransferType(ChatMsgType type)
{
    switch (type) {
    case ChatMsgType::File:
    case ChatMsgType::Image:
    case ChatMsgType::Homework:
    case ChatMsgType::Exam:
    case ChatMsgType::TestPaper:
        return true;
    default:
        return false;
    }
}

// For ids read from a message's content. A refusal costs only the media: the caller skips the save
// and goes on with the message.
bool isMediaIdAccepted(const QString &id)
{
    if (isPlainId(id))
        return true;
    qCWarning(lcMessaging) << "refused media id:" << id;
    return false;
}

void saveThumbnail(const QString &imageId, const QByteArray &bytes)
{
    if (isMediaIdAccepted(imageId))
        chatImages.saveThumbnail(imageId, bytes);
}

/// Saves \a bytes as a new thumbnail and notes its id under \a key.
void saveNewThumbnail(const ChatMsgPtr &msg, const QString &key, const QByteArray &bytes)
{
    // The id is made here instead of being read from the content, so it does not go through
    // isMediaIdAccepted(). It is noted in the extra data because nothing in the content names this
    // thumbnail.
    const QString uuid = IxoBaseUtils::createUuid();
    msg->encodeToExtra(key, uuid);
    chatImages.saveThumbnail(uuid, bytes);
}

/// The attachment itself: a thumbnail, a recording, a cover or a list of mentions.
void applyData(const ChatMsgPtr &msg, const QByteArray &data)
{
    switch (msg->type()) {
    case ChatMsgType::Image:
        saveThumbnail(msg->decodeFromContent(ContentKey::FileId, QString()).toString(), data);
        break;
    case ChatMsgType::Voice:
        if (const QString audioId = msg->decodeFromContent(ContentKey::AudioID, QString()).toString();
            isMediaIdAccepted(audioId))
            saveChatVoice(audioId, data);
        break;
    case ChatMsgType::Meeting: {
        QDataStream stream(data);
        msg->deserializeMentions(stream);
        break;
    }
    case ChatMsgType::MicroLesson:
    case ChatMsgType::MicroLessonInvite:
        saveNewThumbnail(msg, ExtraKey::Uuid, data);
        break;
    case ChatMsgType::File:
        // A video may come without a cover. No id is noted then, so the extra data does not name a
        // thumbnail that was never saved.
        if (!data.isEmpty())
            saveNewThumbnail(msg, ExtraKey::CoverImageId, data);
        break;
    default:
        break;
    }
}

// Used both for an earlier message that a record hides and for a message that arrives already
// hidden.
void shield(ChatMsg &msg, HideReason reason, quint64 operatorUid, quint32 time, const QString &option)
{
    if (reason == HideReason::Moderation)
        msg.shielding(operatorUid, time, option);
    else
        msg.shieldingSensitive(operatorUid, time, option);
}

} // namespace

bool mentionsCurrentUser(const std::vector<quint64> &mentions)
{
    const quint64 own = CoreEngine::instance()->getCurrentUid();
    return std::ranges::count(mentions, own) > 0 || std::ranges::count(mentions, MentionAll) > 0;
}

MessageDecoder::MessageDecoder(DataStore &store, ClusterEvents &events, MemberLookup &members)
    : m_store(store),
      m_events(events),
      m_members(members)
{
}

bool MessageDecoder::deserializeMsgData(const ClusterID &cluster, quint32 command, quint32 length, char *body,
                                        ChatMsgPtr &msg)
{
    std::optional<MessageBody> parsed = parseMessageBody(command, length, body);
    if (!parsed) {
        qCWarning(lcMessaging) << "short message body, command:" << Qt::hex << command << Qt::dec
                               << "length:" << length << "msgID:" << msg->msgID();
        msg = nullptr;
        return true;
    }
    // Reached only with a complete body, so a short one cannot leave the message or the store half
    // changed. An unknown command lands in the empty std::monostate overload.
    std::visit([&](const auto &decoded) { apply(cluster, decoded, msg); }, *parsed);
    return true;
}

void MessageDecoder::parseAttachMsgData(const ChatMsgPtr &msg, quint32 length, char *data)
{
    // Marks before data, the same order as for a stored attachment. Being online, a file also has
    // its author's name fetched.
    markAttachment(msg, true);
    applyData(msg, QByteArray(data, int(length)));
}

void MessageDecoder::apply(const ClusterID &, const NoticeBody &body, const ChatMsgPtr &msg)
{
    msg->setQuoteMsgID(body.quoteMsgId);
    msg->setType(body.type);
    msg->encodeToExtra(ExtraKey::ContentID, QString::number(body.contentId));
    msg->fromSvrJsonString(body.serverJson);
    msg->setPushContent(body.pushContent);
    // The command for notices carries its own type, so other types can come this way; only real
    // notices are logged.
    if (body.type != ChatMsgType::Notice)
        return;
    qCInfo(lcMessaging) << "get a cluster notice from history, contentID:" << body.contentId
                        << ", noticeContent:" << body.pushContent;
    if (body.contentId == 0)
        qCInfo(lcMessaging) << "get a cluster notice from history, but contentid is 0, content:"
                            << body.pushContent;
}

void MessageDecoder::apply(const ClusterID &, const TextBody &body, const ChatMsgPtr &msg)
{
    // The body has no type field, as the command alone says that it is text.
    msg->setType(ChatMsgType::Text);
    msg->setQuoteMsgID(body.quoteMsgId);
    msg->fromSvrJsonString(body.serverJson);
    msg->setMentions(body.mentions);
    msg->setIsMentionMe(mentionsCurrentUser(body.mentions));
    msg->setPushContent(body.pushContent);
}

void MessageDecoder::apply(const ClusterID &, const AttachmentBody &body, const ChatMsgPtr &msg)
{
    msg->setQuoteMsgID(body.quoteMsgId);
    msg->setType(body.type);
    msg->fromSvrJsonString(body.serverJson);
    // Must follow setType() and fromSvrJsonString(): this call and applyData() both read the type
    // and decode ids from the content.
    markAttachment(msg, false);
    if (body.data)
        applyData(msg, *body.data);
    msg->setPushContent(body.pushContent);
}

void MessageDecoder::apply(const ClusterID &, const EventBody &body, const ChatMsgPtr &msg)
{
    m_events.applyRecordedEvent(body.eventType, body.operatorUid, body.data, msg);
}

void MessageDecoder::apply(const ClusterID &cluster, const HideShowBody &body, const ChatMsgPtr &msg)
{
    const bool isModeration = body.reason == HideReason::Moderation;
    // Set before the lookup, so that the record is a tip even when its target is not stored.
    msg->setType(isModeration ? ChatMsgType::HideShowTip : ChatMsgType::SensitiveHideShowTip);
    ChatMsgPtr target;
    if (!m_store.getChatMsgByMsgID(cluster, body.targetMsgId, target))
        return;
    // Made to the stored target under the store's lock, so that a mark stored since it was read is kept.
    if (body.operation == HideShowOperation::Hide) {
        // The record itself is the act of hiding, so its talker and time serve as operator and
        // time of the mark. An operation that is neither Hide nor Show leaves the target alone.
        m_store.markChatMsg(target, DataStore::Mark::Shielded, [&](ChatMsg &hidden) {
            shield(hidden, body.reason, msg->talkerUID(), msg->time(), body.option);
        });
    } else if (body.operation == HideShowOperation::Show) {
        m_store.markChatMsg(target, DataStore::Mark::Recovered, [](ChatMsg &shown) { shown.recover(); });
    }
}

void MessageDecoder::apply(const ClusterID &cluster, const HiddenBody &body, const ChatMsgPtr &msg)
{
    // The inner body fills in type and content first, and the shield goes on last. Operator and
    // time come from the body, not from the record as they do for HideShowBody. An unknown inner
    // kind leaves a message that is only shielded.
    std::visit([&](const auto &inner) { apply(cluster, inner, msg); }, body.inner);
    shield(*msg, body.reason, body.operatorUid, body.time, body.option);
}

void MessageDecoder::apply(const ClusterID &cluster, const RecallBody &body, const ChatMsgPtr &msg)
{
    msg->setType(ChatMsgType::RecallTip);
    // The tip stands even when the recalled message is not stored.
    if (ChatMsgPtr target; m_store.getChatMsgByMsgID(cluster, body.targetMsgId, target))
        m_store.markChatMsg(target, DataStore::Mark::Undone,
                            [](ChatMsg &recalled) { markRecalled(recalled); });
}

void MessageDecoder::apply(const ClusterID &, const RecalledBody &, const ChatMsgPtr &msg)
{
    markRecalled(*msg);
}

void MessageDecoder::apply(const ClusterID &, const AppendixModifiedBody &, const ChatMsgPtr &msg)
{
    msg->setType(ChatMsgType::AppendixModified);
}

void MessageDecoder::apply(const ClusterID &, const PinBody &body, const ChatMsgPtr &msg)
{
    msg->setType(ChatMsgType::PinTip);
    // Any operation other than Pin counts as not on top.
    msg->setMessageTop(body.operation == PinOperation::Pin);
    msg->messageToTop(body.msgId, body.operation, body.option);
}

void MessageDecoder::apply(const ClusterID &, const WarningBody &body, const ChatMsgPtr &msg)
{
    msg->shieldSensitiveMsg(body.words);
    msg->encodeToExtra(ExtraKey::SensitiveMsgId, QVariant::fromValue(body.sensitiveMsgId));
}

void MessageDecoder::markAttachment(const ChatMsgPtr &msg, bool isOnline)
{
    const ChatMsgType type = msg->type();
    if (isTransferType(type)) {
        // A missing state starts as 0. The new status is merged into the old one, not written over
        // it.
        const int state = msg->decodeFromExtra(ExtraKey::TransferState, 0).toInt();
        msg->encodeToExtra(ExtraKey::TransferState, FileTransferStatusOp::mergeTransferStatus(
                                                        state, FileTransferStatus::ShareComplete));
        const quint64 author =
            msg->decodeFromContent(ContentKey::AuthorUid, QStringLiteral("0")).toULongLong();
        // Names are requested only for online files, so that decoding stored records does not
        // start a request for each file. Author 0 stands for none.
        if (isOnline && type == ChatMsgType::File && author != 0)
            m_members.refreshNames(msg, {author}, true);
        return;
    }
    if (type != ChatMsgType::MuteNotice)
        return;
    std::vector<quint64> uids;
    for (const QLatin1String &key : {ContentKey::OperatorUID, ContentKey::TargetUID}) {
        // A uid of 0 or a missing one is left out: operator 5 with target 0 asks for 5 alone.
        if (const quint64 uid = msg->decodeFromContent(key, 0).toULongLong(); uid != 0)
            uids.push_back(uid);
    }
    if (!uids.empty())
        m_members.refreshNames(msg, uids, false);
    // Done for every mute notice, with or without uids.
    msg->setWeakUnread();
}

} // namespace IxoChatEngine
