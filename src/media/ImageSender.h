#pragma once

#include "platform/common/ChatMsg.h"
#include "support/Namespaces.h"

class QUrl;

namespace IxoEngine {
class ChatEngine;
}

namespace IxoChatEngine {

class DataStore;
class MessagePublisher;
class MessageSender;
class Outbox;
class SendRoad;
class Transfers;
class Uploads;
struct ClusterCheck;

/// Sends pictures: from the local disk by upload, and from a cloud disk with their thumbnail, or by share.
/// Any thread.
class ImageSender
{
public:
    /// An image whose thumbnail has come goes on through \a sender.
    ImageSender(ChatEngine &engine, DataStore &store, MessagePublisher &publisher, MessageSender &sender,
                SendRoad &road, Outbox &outbox, Transfers &transfers, Uploads &uploads);

    int sendImage(const ClusterID &id, const QUrl &url, quint64 quoteMsgId);
    int sendImage(const ClusterID &id, const QUrl &url, quint64 fileId, quint64 shareUId, quint64 quoteMsgId);
    /// Moves an image to the bottom of its chat without sending it: as sending, or as failed in a chat that
    /// can't be used; a delivered one keeps its status and server id.
    int reSendSharedImage(const ChatMsgPtr &msg);
    int sendCloudImage(const ClusterID &id, quint64 fileId, quint64 schoolId, quint64 orgDiskId);
    /// The client's download of a shared cloud image's thumbnail has ended; the image is sent after success.
    /// Accepted always; a report for an image that waits no more does nothing.
    int thumbnailDownloadComplete(const ChatMsgPtr &msg, bool isSuccess);

    /// Sends an image message whose thumbnail is in place. Refused without one, and then failed if
    /// \a failWhenMissing.
    int sendWithThumbnail(const ChatMsgPtr &msg, bool failWhenMissing);

private:
    ChatMsgPtr makeImageMessage(const ClusterID &id, const ClusterCheck &check) const;

    ChatEngine &m_engine;
    DataStore &m_store;
    MessagePublisher &m_publisher;
    MessageSender &m_sender;
    SendRoad &m_road;
    Outbox &m_outbox;
    Transfers &m_transfers;
    Uploads &m_uploads;
};

} // namespace IxoChatEngine
