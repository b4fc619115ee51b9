/*
 * Builds the server request for each kind of message and passes all of them through one send(),
 * which enters the message in the wait list, gives up this thread's claim and only then writes the
 * request.
 */
#include "messaging/Outbox.h"

#include "messaging/AckTracker.h"
#include "platform/serverproxy/GroupChatRequests.h"
#include "support/ClaimSet.h"

#include <QFile>

namespace IxoChatEngine {

Outbox::Outbox(AckTracker &acks, ClaimSet &resending) : m_acks(acks), m_resending(resending) {}

template <typename Request>
void Outbox::send(const ChatMsgPtr &msg, const Request &request)
{
    // Waiting starts before the claim is released, so there is no gap in which
    // SendRoad::isUnderWay() finds the message in neither and lets a second resend in.
    m_acks.pushToWait(msg, request.GetSequence());
    m_resending.releaseHeldHere(msg->localID());
    request.send();
}

void Outbox::sendText(const ChatMsgPtr &msg)
{
    const ClusterID id = msg->clusterID();
    send(msg,
         ChatInGroup(id.id(), quint16(id.type()), msg->quoteMsgID(), msg->toSvrJsonString().toStdString(),
                     msg->makePushContent().toStdString(), msg->mentions(), msg->localID(), 0, nullptr));
}

void Outbox::sendRichText(const ChatMsgPtr &msg)
{
    const ClusterID id = msg->clusterID();
    send(msg, RichTextChatMsg(
                  id.id(), quint16(id.type()), 0, 0, nullptr, msg->localID(), quint16(msg->type()),
                  msg->decodeFromExtra(ExtraKey::ContentID, 0).toULongLong(),
                  msg->toSvrJsonString().toStdString(), msg->makePushContent().toStdString(), 0, nullptr));
}

void Outbox::sendWithBody(const ChatMsgPtr &msg, const QByteArray &body)
{
    const ClusterID id = msg->clusterID();
    send(msg, ChatEmoteInGroup(id.id(), quint16(id.type()), msg->quoteMsgID(), quint32(body.size()),
                               body.constData(), msg->localID(), 0, nullptr, quint16(msg->type()),
                               msg->toSvrJsonString().toStdString(), msg->makePushContent().toStdString()));
}

std::optional<QByteArray> readThumbnail(const QString &path)
{
    QFile file(path);
    // An empty path counts as no thumbnail; a file that opens but holds nothing gives an empty
    // array instead.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace IxoChatEngine
