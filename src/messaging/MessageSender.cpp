/*
 * Builds the user's own messages and hands them to the send road together with a closure that does
 * the actual sending through the outbox. The sending methods check the cluster, build the message,
 * claim it, store and show it through the publisher, and then move the claim into the road. An
 * unknown cluster ends this before anything is stored. Resends start from an existing message and
 * rebuild its body from its content and the thumbnail on disk. The local variant stops once the
 * message is published.
 */
#include "messaging/MessageSender.h"

#include "messaging/MessagePublisher.h"
#include "messaging/Outbox.h"
#include "messaging/ReportViewer.h"
#include "messaging/SendRoad.h"
#include "support/Logging.h"
#include "transfer/ChatImageFiles.h"

#include <QDataStream>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <limits>

namespace IxoChatEngine {

namespace {

constexpr int MaxNoticeLength = 200;
/// The "sourceType" of a file that came from the user's disk.
constexpr int LocalFileSource = 0;

void handBackLocalId(const ChatMsg &msg, quint64 *pLocalId)
{
    if (pLocalId)
        *pLocalId = msg.localID();
}

// A mention of everybody swallows the others: {5, MentionAll, 9} becomes {MentionAll}. Without it
// the list is returned as it came, duplicates included.
std::vector<quint64> normalisedMentions(const std::vector<quint64> &mentions)
{
    const bool hasEverybody = std::find(mentions.begin(), mentions.end(), MentionAll) != mentions.end();
    return hasEverybody ? std::vector<quint64>{MentionAll} : mentions;
}

// Layout, in QDataStream's default big-endian order: a 4-byte count, then 8 bytes for each uid, so
// three members give 4 + 3 * 8 = 28 bytes. An empty list gives an empty body, not a count of zero.
QByteArray mentionBody(const std::vector<quint64> &members)
{
    QByteArray body;
    if (members.empty())
        return body;
    QDataStream stream(&body, QIODevice::WriteOnly);
    stream << qint32(members.size());
    for (const quint64 uid : members)
        stream << uid;
    return body;
}

/// Rich text never creates a single chat: \a road stands in for that.
ClusterCheck checkClusterWithoutCreating(const ClusterID &id, ClusterCheck::Road road)
{
    ClusterCheck check = checkCluster(id);
    // Just CreateFirst is replaced; any other road, and an unknown cluster, pass through as
    // checkCluster() found them.
    if (check.road == ClusterCheck::Road::CreateFirst)
        check.road = road;
    return check;
}

void takeVideoLengthFromExtra(ChatMsg &file)
{
    // The default of -1 makes a file without a source type count as not local, so its content
    // stays untouched.
    if (file.decodeFromContent(ContentKey::SourceType, -1).toInt() != LocalFileSource)
        return;
    // Without a duration in the extra, a video length already in the content is kept.
    if (const QVariant duration = file.decodeFromExtra(ExtraKey::Duration, QVariant()); duration.isValid())
        file.encodeToContent(ContentKey::VideoLength, duration);
}

/// None when an image has lost its thumbnail; a file does without its cover.
std::optional<QByteArray> storedMessageBody(const ChatMsg &msg)
{
    if (msg.type() == ChatMsgType::Image)
        return readThumbnail(chatImages.getChatImageThumbnail(
            msg.decodeFromContent(ContentKey::FileId, QString()).toString()));

    const QString coverId = msg.decodeFromExtra(ExtraKey::CoverImageId, QString()).toString();
    // value_or() turns an unreadable cover into an empty body, so an image is the one type for
    // which this function returns none.
    if (msg.type() == ChatMsgType::File && !coverId.isEmpty())
        return readThumbnail(chatImages.getChatImageThumbnail(coverId)).value_or(QByteArray());
    return QByteArray();
}

} // namespace

// Numbers are written as JSON strings, so a total of 12 becomes "12". The text is cut to its first
// MaxNoticeLength UTF-16 units, 250 becoming 200, while the title is kept whole.
QString makeNoticeContent(const Notice &notice, quint64 creatorUid)
{
    const QJsonObject content{
        {QStringLiteral("title"), notice.title},
        {ContentKey::NoticeContent, notice.text.left(MaxNoticeLength)},
        {QStringLiteral("creatorUid"), QString::number(creatorUid)},
        {QStringLiteral("isConfirm"), QString::number(notice.isConfirm)},
        {QStringLiteral("confirmNum"), QStringLiteral("0")},
        {QStringLiteral("total"), QString::number(notice.total)},
        {QStringLiteral("attachNum"), QString::number(notice.attachNum)},
    };
    return QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact));
}

MessageSender::MessageSender(MessagePublisher &publisher, SendRoad &road, Outbox &outbox,
                             const ReportViewer &viewer)
    : m_publisher(publisher),
      m_road(road),
      m_outbox(outbox),
      m_viewer(viewer)
{
}

void MessageSender::sentTextChatMsg(const ClusterID &id, const QString &content,
                                    const std::vector<quint64> &mentions, quint64 quoteMsgId,
                                    const QString &questionId, quint64 *pLocalId)
{
    const ClusterCheck check = checkCluster(id);
    if (check.isUnknown())
        return;

    const ChatMsgPtr msg = makeOwnMessage(id, ChatMsgType::Text, check);
    msg->setContent(content);
    msg->setMentions(normalisedMentions(mentions));
    msg->setQuoteMsgID(quoteMsgId);
    if (!questionId.isEmpty())
        msg->encodeToExtra(ExtraKey::AssistantQuestionId, questionId);

    // Claimed before the message is stored and shown, so that the claim is already held when the
    // signals below make the message known to others.
    ClaimSet::Claim claim = m_road.claimToSend(*msg);
    // The steps of publish() are taken one by one here because the log line needs to know whether
    // the session is new.
    const MessagePublisher::Stored stored = m_publisher.store(msg);
    qCInfo(lcMessaging) << (stored.isNew ? "sent Text ChatMsg, emit addSessions signal, clusterId:"
                                         : "sent Text ChatMsg, emit updateSessions signal, clusterId:")
                        << id.id() << ", content:" << content;
    m_publisher.announce(stored);
    m_publisher.emitReceiveChatMsgSignal(msg, true);
    handBackLocalId(*msg, pLocalId);

    // A first send and a resend of a text both end in sendStored(). The closure keeps its own
    // ChatMsgPtr, but it captures this as a bare pointer, so the sender has to outlive it.
    m_road.send(std::move(claim), check, msg, [this, msg] { return sendStored(msg); });
}

void MessageSender::sentRichTextChatMsg(ChatMsgType type, const ClusterID &id, const Notice &notice)
{
    // For a single chat that would have to be created first, the road becomes Failed. That isn't
    // unknown, so the message is still published before the road gets it.
    const ClusterCheck check = checkClusterWithoutCreating(id, ClusterCheck::Road::Failed);
    if (check.isUnknown())
        return;

    const ChatMsgPtr msg = makeOwnMessage(id, type, check);
    msg->setContent(makeNoticeContent(notice, msg->talkerUID()));
    msg->encodeToExtra(ExtraKey::ContentID, notice.contentId);
    // The stored flag is the reverse of the number: 0 in the notice stores true, any other value
    // false.
    msg->encodeToExtra(ExtraKey::IsTop, notice.isTop == 0);
    if (type == ChatMsgType::Notice) {
        qCInfo(lcMessaging) << "send a cluster notice, contentID:" << notice.contentId
                            << ", content:" << msg->content();
        if (notice.contentId == 0)
            qCInfo(lcMessaging) << "cluster notice contentid is 0, content:" << msg->content();
    }

    ClaimSet::Claim claim = m_road.claimToSend(*msg);
    m_publisher.publish(msg);
    sendRichText(std::move(claim), check, msg);
}

void MessageSender::sentRichTextChatMsg(const ClusterID &id, ChatMsgType type, const QString &content,
                                        const QString &extra, quint64 *pLocalId)
{
    const ClusterCheck check = checkClusterWithoutCreating(id, ClusterCheck::Road::Failed);
    if (check.isUnknown())
        return;

    const ChatMsgPtr msg = makeOwnMessage(id, type, check);
    msg->setContent(content);
    msg->setExtra(extra);
    ClaimSet::Claim claim = m_road.claimToSend(*msg);
    m_publisher.publish(msg);
    // On a failed check the message is published all the same, but the caller's id is left
    // unwritten.
    if (!check.isFailed())
        handBackLocalId(*msg, pLocalId);
    sendRichText(std::move(claim), check, msg);
}

void MessageSender::sentNoAttachChatMsg(ChatMsgType type, const ClusterID &id, const QString &content,
                                        const QString &extra, const std::vector<quint64> &members,
                                        quint64 *pLocalId)
{
    const ClusterCheck check = checkCluster(id);
    if (check.isUnknown())
        return;

    const ChatMsgPtr msg = makeOwnMessage(id, type, check);
    msg->setContent(content);
    msg->setExtra(extra);
    // The members are used for a meeting alone; for other types the argument is ignored. They have
    // to be set before the body is built from the message's mentions below.
    if (type == ChatMsgType::Meeting)
        msg->setMentions(members);
    else if (type == ChatMsgType::MuteNotice)
        msg->setWeakUnread();

    ClaimSet::Claim claim = m_road.claimToSend(*msg);
    // Pin tips and mute notices are published without asking the chat to go to its bottom.
    m_publisher.publish(msg, type != ChatMsgType::PinTip && type != ChatMsgType::MuteNotice);
    handBackLocalId(*msg, pLocalId);
    sendWithBody(std::move(claim), check, msg, mentionBody(msg->mentions()));
}

void MessageSender::sentAttachChatMsg(ChatMsgType type, const ClusterID &id, qulonglong len, const char *data,
                                      const QString &content, const QString &extra, quint64 *pLocalId)
{
    // A negative size would have QByteArray look for a terminating zero beyond the caller's buffer.
    const bool fits = data && len <= qulonglong(std::numeric_limits<int>::max());
    // Copies the bytes, so the closure that sends them later doesn't depend on the caller's
    // buffer. Null data or a length above the int range gives an empty attachment, and the message
    // goes out without it.
    const QByteArray attachment = fits ? QByteArray(data, int(len)) : QByteArray();

    const ClusterCheck check = checkCluster(id);
    if (check.isUnknown())
        return;

    const ChatMsgPtr msg = makeOwnMessage(id, type, check);
    msg->setContent(content);
    msg->setExtra(extra);
    ClaimSet::Claim claim = m_road.claimToSend(*msg);
    m_publisher.publish(msg);
    handBackLocalId(*msg, pLocalId);
    sendWithBody(std::move(claim), check, msg, attachment);
}

// Nothing here reaches the road, so no claim is taken. The result tells whether the database took
// the message; it is also false for an unknown cluster and for a hidden report.
bool MessageSender::sentRichTextChatMsgLocal(const ClusterID &id, ChatMsgType type, const QString &content,
                                             const QString &extra, quint64 *pLocalId, quint64 talkerUid)
{
    const ClusterCheck check = checkCluster(id);
    if (check.isUnknown())
        return false;
    qCInfo(lcMessaging) << "Finded clusterInfo" << id.id();

    const ChatMsgPtr msg = makeOwnMessage(id, type, check);
    msg->setContent(content);
    msg->setExtra(extra);
    // Replaces the talker that makeOwnMessage() set, so the message appears under the given uid
    // and the translated name.
    msg->setTalkerUID(talkerUid);
    msg->setStrTalker(qtTrId("ID_UserGuidance_Assistance_Velisto"));
    msg->setSentStatus(SentStatus::Failed);
    m_viewer.adjustMsgTypeForViewer(msg);
    // Has to follow the adjustment, which may change the type. A hidden report is dropped before
    // it is stored, and the caller's id stays unwritten.
    if (msg->type() == ChatMsgType::HiddenOwnReport)
        return false;

    const bool isSaved = m_publisher.publish(msg);
    handBackLocalId(*msg, pLocalId);
    return isSaved;
}

int MessageSender::resendMsg(const ChatMsgPtr &msg, bool isInner)
{
    // Held from here, so that the checks below stay true until the message is on its way.
    ClaimSet::Claim claim = m_road.claimToResend(*msg);
    if (!claim)
        return SendRoad::Refused;
    // The client's own: the step that would send it is still to come, or has sent it.
    if (isInner)
        return sendOnward(msg);
    // What can be known before the message moves refuses it as it is.
    if (!storedMessageBody(*msg)) {
        // The message keeps its state here. When the thumbnail is found missing later, in
        // sendStored(), the send is marked as failed instead.
        qCWarning(lcMessaging) << "resend refused, the thumbnail is gone, localID:" << msg->localID();
        return SendRoad::Refused;
    }
    return m_road.resend(std::move(claim), checkCluster(msg->clusterID()), msg,
                         [this, msg] { return sendStored(msg); });
}

// Runs while resendMsg() still holds the claim, which is why it uses the road's send() that takes
// none.
int MessageSender::sendOnward(const ChatMsgPtr &msg)
{
    // Once it waits for its chat or answer it has gone.
    if (m_road.waitsForChatOrAck(msg->localID())) {
        qCInfo(lcMessaging) << "resend refused, the message is on its way already, localID:"
                            << msg->localID();
        return SendRoad::Refused;
    }
    const ClusterCheck check = checkCluster(msg->clusterID());
    // Unlike a first send, a failed check doesn't go on to the road: the send is ended as failed
    // at once.
    if (check.isUnknown() || check.isFailed()) {
        m_road.failSend(msg);
        return SendRoad::Refused;
    }
    return m_road.send(check, msg, [this, msg] { return sendStored(msg); });
}

void MessageSender::reSendRichTextChatMsg(const ChatMsgPtr &msg)
{
    // A chat that would have to be created is sent to directly here, whereas the first send of
    // rich text takes the Failed road.
    m_road.resend(checkClusterWithoutCreating(msg->clusterID(), ClusterCheck::Road::Direct), msg,
                  [this, msg] {
                      m_outbox.sendRichText(msg);
                      return SendRoad::Accepted;
                  });
}

void MessageSender::sendRichText(ClaimSet::Claim claim, const ClusterCheck &check, const ChatMsgPtr &msg)
{
    m_road.send(std::move(claim), check, msg, [this, msg] {
        m_outbox.sendRichText(msg);
        return SendRoad::Accepted;
    });
}

void MessageSender::sendWithBody(ClaimSet::Claim claim, const ClusterCheck &check, const ChatMsgPtr &msg,
                                 const QByteArray &body)
{
    // The body is captured by value, so it lives as long as the closure, however late the road
    // runs it.
    m_road.send(std::move(claim), check, msg, [this, msg, body] {
        m_outbox.sendWithBody(msg, body);
        return SendRoad::Accepted;
    });
}

// The road runs this once it lets the message go, for a first text as well as for resends.
// Accepted means that the outbox was given the message, not that the server has it.
int MessageSender::sendStored(const ChatMsgPtr &msg)
{
    if (msg->type() == ChatMsgType::Text) {
        m_outbox.sendText(msg);
        return SendRoad::Accepted;
    }
    // Comes before the outbox call, so that the length is in the content when the message is
    // handed over.
    if (msg->type() == ChatMsgType::File)
        takeVideoLengthFromExtra(*msg);

    // Read again even though resendMsg() has checked it, because the thumbnail can disappear
    // before the road gets here.
    const std::optional<QByteArray> body = storedMessageBody(*msg);
    if (!body) {
        m_road.failSend(msg);
        return SendRoad::Refused;
    }
    qCInfo(lcMessaging) << "thumbnail len: " << body->size();
    m_outbox.sendWithBody(msg, *body);
    return SendRoad::Accepted;
}

} // namespace IxoChatEngine
