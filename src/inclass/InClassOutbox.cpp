/*
 * Builds a network request for each message or command, enters its sequence number with the ack
 * tracker and then sends it. Texts and images share send(): sendImage() reads the file first and
 * passes its bytes on as the attachment. Recalls, hidings and recoveries are entered as commands
 * of their own kind, so that the tracker can tell which operation an answer ends.
 */
#include "inclass/InClassOutbox.h"

#include "inclass/InClassAckTracker.h"
#include "platform/base/IxoTime.h"
#include "platform/serverproxy/InClassMessages.h"
#include "support/ClaimSet.h"
#include "support/Logging.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace IxoChatEngine {

namespace {

std::vector<quint64> slaveIdsOf(const InClassAudience &audience)
{
    return {audience.slaveClassIdVec.cbegin(), audience.slaveClassIdVec.cend()};
}

/// Tells the other members which message is meant when it has no main id.
std::string buildHideRecoverOption(const ChatInClassMessage &msg)
{
    // The sender's uid and the time go in as text: a 64-bit number that a JSON reader holds as a
    // double is exact only up to 2^53.
    const QJsonObject option{
        {QStringLiteral("msgID"), msg.msgId()},
        {QStringLiteral("sender"), QString::number(msg.senderUid())},
        {QStringLiteral("receiveTime"), QString::number(msg.time())},
        {QStringLiteral("originalMsg"), msg.originalMsg()},
    };
    return QJsonDocument(option).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace

InClassOutbox::InClassOutbox(InClassAckTracker &acks, ClaimSet &resending)
    : m_acks(acks),
      m_resending(resending)
{
}

void InClassOutbox::send(const ChatInClassMessagePtr &msg, Attempt attempt, const InClassAudience &audience,
                         const QByteArray &attachment)
{
    const ContactsInClassID to = msg->receiver();
    // The request is given a bare pointer into the attachment. The caller's byte array lives until
    // this call returns, and so longer than the request. Without an attachment the length is 0 and
    // the pointer null.
    const ReadableChatInClass request(
        to.courseId(), to.schoolId(), to.id(), to.groupId(), quint32(attachment.size()),
        attachment.isEmpty() ? nullptr : attachment.constData(), audience.flags, slaveIdsOf(audience),
        quint16(msg->type()), msg->toSvrJsonString().toStdString(), msg->id(), 0, nullptr);
    // A message keeps its time in seconds and the tracker counts in milliseconds: 1700000000
    // becomes 1700000000000. A repeat counted from that old stamp would begin with part of its
    // wait already used up.
    const std::chrono::milliseconds stamped = std::chrono::seconds(msg->time());
    m_acks.addToSendWaitList(
        msg, attempt == Attempt::First ? stamped.count() : IxoTime::getDateTime().toMSecsSinceEpoch(),
        request.GetSequence());
    // Comes after the entry in the wait list, so that a resend finds the message either claimed or
    // waiting. The other way round there would be a moment with neither.
    m_resending.releaseHeldHere(msg->id());
    request.send();
}

bool InClassOutbox::sendImage(ImageTransferMsgInfo image, const QString &path, Attempt attempt)
{
    QFile file(path);
    // On this way out nothing has been entered with the tracker and the claim is still held;
    // letting it go is left to the caller.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        qCWarning(lcInClass) << "read image file failed:" << path;
        image.msgPtr->setSendStatus(ChatInClassMessage::SendStatus::Failed);
        return false;
    }
    // In a local classroom a readable file is all that is asked for: true here means that no
    // request was needed.
    if (image.isLocalClassroom)
        return true;

    // The image was passed by value, so the caller's own list of ids keeps the combined list.
    if (image.isInDoubleTeacherClass)
        image.slaveClassIdVec.removeOne(combinedListId.id());
    send(image.msgPtr, attempt, {image.flags, image.slaveClassIdVec}, file.readAll());
    return true;
}

void InClassOutbox::recall(const ContactsInClassID &id, const ChatInClassMessagePtr &msg,
                           const InClassAudience &audience)
{
    const RecallChatInClass request(id.courseId(), id.schoolId(), id.id(), msg->mainId(), msg->subId(),
                                    msg->senderUid(), audience.flags, slaveIdsOf(audience), msg->mainId(), 0,
                                    nullptr);
    m_acks.addCommand(InClassAckTracker::Operation::Recall, msg, request.GetSequence());
    request.send();
}

void InClassOutbox::hideOrRecover(const ContactsInClassID &id, const ChatInClassMessagePtr &msg,
                                  uchar hidingFlags, const InClassAudience &audience)
{
    using Operation = InClassAckTracker::Operation;
    // Just this one bit decides between hiding and recovering; other bits in the flags are dropped
    // and don't reach the server.
    const quint8 hideFlag = hidingFlags & InClassHideFlag;
    const std::string option = msg->mainId() == 0 ? buildHideRecoverOption(*msg) : std::string();
    const HideRecoverChatInClass request(id.courseId(), id.schoolId(), id.id(), msg->mainId(), msg->subId(),
                                         msg->senderUid(), hideFlag, audience.flags, slaveIdsOf(audience),
                                         option, msg->mainId(), 0, nullptr);
    m_acks.addCommand(hideFlag ? Operation::Hide : Operation::Recover, msg, request.GetSequence());
    request.send();
}

} // namespace IxoChatEngine
