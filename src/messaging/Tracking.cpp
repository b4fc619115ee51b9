#include "messaging/Tracking.h"

#include "platform/base/IxoTrack.h"
#include "platform/contacts/ContactsEngine.h"
#include "platform/core/CoreEngine.h"
#include "platform/serverproxy/Codes.h"
#include "store/DataStore.h"

namespace IxoChatEngine {

namespace {

constexpr int TrackedSummaryLength = 50;

namespace TrackKey {
const QLatin1String ChatType("chat_type");
const QLatin1String ClassName("class_name");
const QLatin1String MsgType("msg_type");
const QLatin1String MultiSelectId("multiselect_id");
} // namespace TrackKey

QString textLabel(const std::vector<quint64> &mentions)
{
    if (mentions.empty())
        return QStringLiteral("文本");
    return mentions.front() == MentionAll ? QStringLiteral("文本—含@所有人") : QStringLiteral("文本—含@单人");
}

QString linkCardLabel(const QString &name)
{
    return QStringLiteral("链接卡片—%1").arg(name);
}

QString roleLabel(const ClusterInfo &cluster, const ClusterMemberInfo &member)
{
    if (cluster.ownerUID() == member.id())
        return QStringLiteral("班主任");
    switch (member.lessonIdentity()) {
    case LessonIdentity::Student:
        return QStringLiteral("学生");
    case LessonIdentity::Auditor:
        return QStringLiteral("旁听生");
    case LessonIdentity::Teacher:
        return QStringLiteral("教师");
    default:
        return {};
    }
}

QString chatTypeLabel(bool isGroup, bool isFriendly)
{
    if (isGroup)
        return QStringLiteral("群聊");
    return isFriendly ? QStringLiteral("单聊") : QStringLiteral("临时会话");
}

QString failReasonLabel(quint32 result)
{
    if (result == ResponseCode::ClusterMuted || result == ResponseCode::MemberMuted)
        return QStringLiteral("禁言");
    return result == ResponseCode::AccountBanned ? QStringLiteral("封号") : QStringLiteral("断网");
}

QString trackedSummary(const ChatMsg &msg)
{
    return msg.type() == ChatMsgType::Text ? msg.content().left(TrackedSummaryLength)
                                           : sendMessageTypeLabel(msg);
}

QString partnerName(const ClusterInfo &cluster, quint64 ownUid)
{
    const auto partner = cluster.targetMember(ownUid);
    return partner ? ContactsEngine::instance()->getUserDisplayName(partner->id(), 0) : QString();
}

QVariantMap sharedProperties(const ChatMsg &msg, const ClusterInfo &cluster, const ClusterMemberInfo &member)
{
    QVariantMap properties{
        {QStringLiteral("is_reply_msg"), msg.quoteMsgID() != 0},
        {QStringLiteral("msg_id"), QString::number(msg.msgID())},
        {QStringLiteral("class_id"), QString::number(msg.clusterID().id())},
        {QStringLiteral("class_role"), roleLabel(cluster, member)},
    };
    if (cluster.id().type() == ClusterType::Group)
        properties.insert(QStringLiteral("school_id"), QString::number(cluster.schoolId()));
    return properties;
}

} // namespace

void trackSendMessage(DataStore &store, const ChatMsgPtr &msg, quint32 result, const QString &batchId)
{
    const ClusterID id = msg->clusterID();
    const auto cluster = ContactsEngine::instance()->getClusterInfo(id, false);
    const auto member = cluster ? cluster->getMember(CoreEngine::instance()->getCurrentUid()) : nullptr;
    if (!member)
        return;

    const bool isGroup = id.type() == ClusterType::Group;
    QVariantMap properties = sharedProperties(*msg, *cluster, *member);
    properties.insert(TrackKey::ChatType, chatTypeLabel(isGroup, cluster->isFriendly()));
    properties.insert(TrackKey::ClassName, isGroup ? cluster->name() : partnerName(*cluster, member->id()));
    properties.insert(TrackKey::MsgType, sendMessageTypeLabel(*msg));
    if (msg->quoteMsgID() != 0) {
        ChatMsgPtr quoted;
        store.getChatMsgByMsgID(id, msg->quoteMsgID(), quoted);
        properties.insert(QStringLiteral("original_msg_content"),
                          quoted ? trackedSummary(*quoted) : QString());
        properties.insert(QStringLiteral("reply_msg_content"), trackedSummary(*msg));
    }
    if (!batchId.isEmpty())
        properties.insert(TrackKey::MultiSelectId, batchId);
    properties.insert(QStringLiteral("is_success"), result == ResponseCode::Success);
    if (result != ResponseCode::Success)
        properties.insert(QStringLiteral("fail_reason"), failReasonLabel(result));
    IxoTrack::instance()->track(QStringLiteral("SendMessage"), properties);
}

void trackMessageOperation(const ChatMsgPtr &msg, const QString &operation, const QString &multiSelectId)
{
    const auto cluster = ContactsEngine::instance()->getClusterInfo(msg->clusterID(), false);
    const auto member = cluster ? cluster->getMember(CoreEngine::instance()->getCurrentUid()) : nullptr;
    if (!member)
        return;

    const bool isGroup = cluster->id().type() == ClusterType::Group;
    const bool hasChatType = isGroup || cluster->id().type() == ClusterType::Single;
    const bool isFriendly = cluster->isValid(member->id()) && cluster->isFriendly();
    QVariantMap properties = sharedProperties(*msg, *cluster, *member);
    properties.insert(TrackKey::ChatType, hasChatType ? chatTypeLabel(isGroup, isFriendly) : QString());
    properties.insert(TrackKey::ClassName, cluster->name());
    properties.insert(TrackKey::MsgType, operationTypeLabel(*msg));
    properties.insert(TrackKey::MultiSelectId, multiSelectId);
    properties.insert(QStringLiteral("operation_type"), operation);
    IxoTrack::instance()->track(QStringLiteral("MessageOperation"), properties);
}

QString sendMessageTypeLabel(const ChatMsg &msg)
{
    switch (msg.type()) {
    case ChatMsgType::Text:
        return textLabel(msg.mentions());
    case ChatMsgType::Image:
        return QStringLiteral("图片");
    case ChatMsgType::TempClassroom:
        return QStringLiteral("临时教室");
    case ChatMsgType::UserCard:
        return QStringLiteral("用户名片");
    case ChatMsgType::Voice:
        return QStringLiteral("语音");
    case ChatMsgType::File:
        return QStringLiteral("云盘文件");
    case ChatMsgType::Sticker:
        return QStringLiteral("表情包");
    case ChatMsgType::Homework:
        return QStringLiteral("作业");
    case ChatMsgType::FreeMeeting:
        return QStringLiteral("免费会议");
    case ChatMsgType::MuteNotice:
        return QStringLiteral("禁言");
    case ChatMsgType::Meeting:
        return QStringLiteral("会议");
    case ChatMsgType::ClassCard:
        return QStringLiteral("班级名片");
    case ChatMsgType::Exam:
        return QStringLiteral("试题");
    case ChatMsgType::TestPaper:
        return QStringLiteral("试卷");
    case ChatMsgType::MicroLesson:
        return QStringLiteral("分享微课");
    case ChatMsgType::MicroLessonInvite:
        return QStringLiteral("微课合集邀请");
    case ChatMsgType::Notice:
        return QStringLiteral("通知");
    case ChatMsgType::AccountBan:
        return QStringLiteral("账号禁封");
    case ChatMsgType::LessonReport:
        return QStringLiteral("课后评价");
    case ChatMsgType::LinkCard:
        return linkCardLabel(msg.decodeFromContent(QStringLiteral("linkName"), QString()).toString());
    case ChatMsgType::LmsCard:
        return linkCardLabel(
            ChatMsg::lmsBizTypeToString(msg.decodeFromContent(QStringLiteral("bizType"), 0).toInt()));
    default:
        return {};
    }
}

QString operationTypeLabel(const ChatMsg &msg)
{
    switch (msg.type()) {
    case ChatMsgType::BoardCard:
        return QStringLiteral("分享板报卡片");
    case ChatMsgType::AccountBan:
        return QStringLiteral("账号封禁");
    case ChatMsgType::PinTip:
        return QStringLiteral("置顶消息");
    default:
        return sendMessageTypeLabel(msg);
    }
}

} // namespace IxoChatEngine
