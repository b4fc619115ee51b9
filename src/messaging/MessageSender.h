#pragma once

#include "platform/common/ChatMsg.h"
#include "support/ClaimSet.h"
#include "support/Namespaces.h"

#include <QByteArray>

#include <vector>

namespace IxoChatEngine {

class MessagePublisher;
class Outbox;
class ReportViewer;
class SendRoad;
struct ClusterCheck;

/// A cluster notice, as its author filled it in.
struct Notice
{
    quint64 contentId = 0;
    QString title;
    QString text;
    int isConfirm = 0;
    /// 0 pins the notice once it is delivered.
    int isTop = 0;
    int total = 0;
    int attachNum = 0;
};

QString makeNoticeContent(const Notice &notice, quint64 creatorUid);

/// The facade's sends that need no file transfer, and their resends. Any thread.
class MessageSender
{
public:
    MessageSender(MessagePublisher &publisher, SendRoad &road, Outbox &outbox, const ReportViewer &viewer);

    void sentTextChatMsg(const ClusterID &id, const QString &content, const std::vector<quint64> &mentions,
                         quint64 quoteMsgId, const QString &questionId, quint64 *pLocalId);
    void sentRichTextChatMsg(ChatMsgType type, const ClusterID &id, const Notice &notice);
    void sentRichTextChatMsg(const ClusterID &id, ChatMsgType type, const QString &content,
                             const QString &extra, quint64 *pLocalId);
    void sentNoAttachChatMsg(ChatMsgType type, const ClusterID &id, const QString &content,
                             const QString &extra, const std::vector<quint64> &members, quint64 *pLocalId);
    /// \a data holds \a len bytes; a body that no QByteArray can hold goes without one.
    void sentAttachChatMsg(ChatMsgType type, const ClusterID &id, qulonglong len, const char *data,
                           const QString &content, const QString &extra, quint64 *pLocalId);

    /// Stores and shows a message of the assistant, which is never sent.
    bool sentRichTextChatMsgLocal(const ClusterID &id, ChatMsgType type, const QString &content,
                                  const QString &extra, quint64 *pLocalId, quint64 talkerUid);

    /// The client's resend. Refused, and nothing changes, while the message is on its way, once it was sent,
    /// or when its thumbnail is gone. \a isInner sends it without re-stamping it.
    int resendMsg(const ChatMsgPtr &msg, bool isInner);
    /// Sends a message whose file has now been shared or whose thumbnail has come: the next step of its
    /// send. Refused, and nothing changes, once it waits for its single chat or its acknowledgement.
    int sendOnward(const ChatMsgPtr &msg);
    void reSendRichTextChatMsg(const ChatMsgPtr &msg);

private:
    /// \a claim holds the new message's first step.
    void sendRichText(ClaimSet::Claim claim, const ClusterCheck &check, const ChatMsgPtr &msg);
    void sendWithBody(ClaimSet::Claim claim, const ClusterCheck &check, const ChatMsgPtr &msg,
                      const QByteArray &body);
    int sendStored(const ChatMsgPtr &msg);

    MessagePublisher &m_publisher;
    SendRoad &m_road;
    Outbox &m_outbox;
    const ReportViewer &m_viewer;
};

} // namespace IxoChatEngine
