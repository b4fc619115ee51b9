#include "messaging/Outbox.h"

#include "messaging/AckTracker.h"
#include "platform/serverproxy/GroupChatRequests.h"
#include "support/ClaimSet.h"

#include <QFile>

namespace IxoChatEngine {

Outbox::Outbox(AckTracker &acks, ClaimSet &resending) : m_acks(acks), m_resending(resending) {}

void Outbox::awaitAck(const ChatMsgPtr &msg)
{
    m_acks.pushToWait(msg);
    m_resending.releaseHeldHere(msg->localID());
}

void Outbox::sendText(const ChatMsgPtr &msg)
{
    const ClusterID id = msg->clusterID();
    awaitAck(msg);
    ChatInGroup(id.id(), quint16(id.type()), msg->quoteMsgID(), msg->toSvrJsonString().toStdString(),
                msg->makePushContent().toStdString(), msg->mentions(), msg->localID(), 0, nullptr)
        .send();
}

void Outbox::sendRichText(const ChatMsgPtr &msg)
{
    const ClusterID id = msg->clusterID();
    awaitAck(msg);
    RichTextChatMsg(id.id(), quint16(id.type()), 0, 0, nullptr, msg->localID(), quint16(msg->type()),
                    msg->decodeFromExtra(ExtraKey::ContentID, 0).toULongLong(),
                    msg->toSvrJsonString().toStdString(), msg->makePushContent().toStdString(), 0, nullptr)
        .send();
}

void Outbox::sendWithBody(const ChatMsgPtr &msg, const QByteArray &body)
{
    const ClusterID id = msg->clusterID();
    awaitAck(msg);
    ChatEmoteInGroup(id.id(), quint16(id.type()), msg->quoteMsgID(), quint32(body.size()), body.constData(),
                     msg->localID(), 0, nullptr, quint16(msg->type()), msg->toSvrJsonString().toStdString(),
                     msg->makePushContent().toStdString())
        .send();
}

std::optional<QByteArray> readThumbnail(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace IxoChatEngine
