#include "media/ImageSender.h"

#include "IxoChatEngine/ChatEngine.h"
#include "media/MediaRoad.h"
#include "media/Uploads.h"
#include "messaging/MessagePublisher.h"
#include "messaging/MessageSender.h"
#include "messaging/Outbox.h"
#include "platform/base/IxoBaseUtils.h"
#include "platform/core/CoreEngine.h"
#include "store/DataStore.h"
#include "support/Logging.h"
#include "transfer/ChatImageFiles.h"
#include "transfer/SignedQueries.h"
#include "transfer/TransferContent.h"

#include <QUrl>

namespace IxoChatEngine {

ImageSender::ImageSender(ChatEngine &engine, DataStore &store, MessagePublisher &publisher,
                         MessageSender &sender, SendRoad &road, Outbox &outbox, Transfers &transfers,
                         Uploads &uploads)
    : m_engine(engine),
      m_store(store),
      m_publisher(publisher),
      m_sender(sender),
      m_road(road),
      m_outbox(outbox),
      m_transfers(transfers),
      m_uploads(uploads)
{
}

ChatMsgPtr ImageSender::makeImageMessage(const ClusterID &id, const ClusterCheck &check) const
{
    const ChatMsgPtr msg = makeOwnMessage(id, ChatMsgType::Image, check);
    msg->setStrTalker(CoreEngine::instance()->getTalkerName());
    return msg;
}

int ImageSender::sendImage(const ClusterID &id, const QUrl &url, quint64 quoteMsgId)
{
    const QString imageId = IxoBaseUtils::createUuid();
    if (!chatImages.generateChatImage(imageId, url, false))
        return SendRoad::Refused;
    qCInfo(lcMedia) << "send image, iamgeId:" << imageId << "url:" << url.toString();

    const ClusterCheck check = checkCluster(id);
    if (check.isUnknown())
        return SendRoad::Refused;

    const QString path = url.toLocalFile();
    const ChatMsgPtr msg = makeImageMessage(id, check);
    msg->setContent(makeImageContent(0, msg->talkerUID(), imageId));
    msg->setExtra(makeTransferExtra(FileTransferStatus::UploadInProgress, path));
    msg->setQuoteMsgID(quoteMsgId);
    ClaimSet::Claim claim = m_road.claimToSend(*msg);
    m_publisher.publish(msg);
    return m_road.send(
        std::move(claim), check, msg, [this, msg, path] { return m_uploads.upload(msg, path, false); },
        failing(m_transfers, msg, FileTransferStatus::UploadFailed));
}

int ImageSender::sendImage(const ClusterID &id, const QUrl &url, quint64 fileId, quint64 shareUId,
                           quint64 quoteMsgId)
{
    const QString imageId = IxoBaseUtils::createUuid();
    if (!chatImages.generateChatImage(imageId, url, true))
        return SendRoad::Refused;

    const ClusterCheck check = checkCluster(id);
    if (check.isUnknown())
        return SendRoad::Refused;

    const ChatMsgPtr msg = makeImageMessage(id, check);
    msg->setContent(makeImageContent(fileId, shareUId, imageId));
    msg->setExtra(makeTransferExtra(FileTransferStatus::UploadComplete, url.toLocalFile()));
    msg->setQuoteMsgID(quoteMsgId);
    ClaimSet::Claim claim = m_road.claimToSend(*msg);
    m_publisher.publish(msg);
    // The caller hears of a thumbnail that can't be read; the message then stays as it is.
    const auto send = [this, msg] { return sendWithThumbnail(msg, false); };
    return sendFailingAt(FileTransferStatus::None, m_road, m_transfers, std::move(claim), check, msg, send);
}

int ImageSender::reSendSharedImage(const ChatMsgPtr &msg)
{
    // It sends nothing, so neither a send on its way nor an operation that waits holds it back. Where the
    // message is free, it is held across the move, so that a resend made from one of its signals can't pass
    // meanwhile.
    ClaimSet::Claim claim = m_road.holdToMove(msg->localID());
    const ClusterCheck check = checkCluster(msg->clusterID());
    if (check.isUnknown())
        return SendRoad::Refused;

    // A delivered image only moves: looking unsent, it could be sent again. Whether it was is asked of the
    // store inside the move, so that an acknowledgement lands wholly before or after it.
    const bool isDeliveredAsHanded = SendRoad::isDelivered(*msg);
    const ChatMsgPtr moved = m_store.moveChatMsg(*msg, [&](ChatMsg &stored) {
        if (isDeliveredAsHanded) {
            stored.setMsgID(msg->msgID());
            stored.setSentStatus(SentStatus::Sent);
        } else if (!SendRoad::isDelivered(stored)) {
            stored.setSentStatus(check.sentStatus());
        }
        return true;
    });
    Q_EMIT m_engine.deleteChatMsg(msg);
    if (SendRoad::isDelivered(*moved))
        msg->setMsgID(moved->msgID());
    msg->setSentStatus(moved->sentStatus());
    // Nothing follows here: a resend made on seeing it move may go ahead.
    {
        const ClaimSet::Claim moved = std::move(claim);
    }
    m_publisher.emitReceiveChatMsgSignal(msg, true);
    return SendRoad::Accepted;
}

int ImageSender::sendCloudImage(const ClusterID &id, quint64 fileId, quint64 schoolId, quint64 orgDiskId)
{
    const ClusterCheck check = checkCluster(id);
    if (check.isUnknown())
        return SendRoad::Refused;

    const ChatMsgPtr msg = makeImageMessage(id, check);
    msg->setContent(makeImageContent(fileId, msg->talkerUID(), IxoBaseUtils::createUuid()));
    msg->setExtra(makeTransferExtra(FileTransferStatus::ShareInProgress, {}));
    msg->encodeToExtra(ExtraKey::IsCloudImage, true);
    ClaimSet::Claim claim = m_road.claimToSend(*msg);
    m_publisher.publish(msg);

    const auto share = [this, msg, fileId, schoolId, orgDiskId] {
        return m_transfers.shareCloudFile(msg, fileId, schoolId, orgDiskId);
    };
    return sendFailingAt(FileTransferStatus::ShareFailed, m_road, m_transfers, std::move(claim), check, msg,
                         share);
}

int ImageSender::thumbnailDownloadComplete(const ChatMsgPtr &msg, bool isSuccess)
{
    // Only the first report of an image that still waits counts, and it acts on the waiting message.
    m_transfers.thumbnails().settle(msg->localID(), [&](const ChatMsgPtr &waiting) {
        if (!isSuccess) {
            m_transfers.fail(waiting, FileTransferStatus::None);
            return;
        }
        m_sender.sendOnward(waiting);
        Q_EMIT m_engine.updateTransferStatus(waiting, Transfers::ownErrorNo);
    });
    return SendRoad::Accepted;
}

int ImageSender::sendWithThumbnail(const ChatMsgPtr &msg, bool failWhenMissing)
{
    const auto thumbnail = readThumbnail(
        chatImages.getChatImageThumbnail(msg->decodeFromContent(ContentKey::FileId, QString()).toString()));
    if (!thumbnail) {
        if (failWhenMissing)
            m_transfers.fail(msg, FileTransferStatus::None);
        return SendRoad::Refused;
    }
    qCInfo(lcMedia) << "thumbnail len: " << thumbnail->size();
    m_outbox.sendWithBody(msg, *thumbnail);
    return SendRoad::Accepted;
}

} // namespace IxoChatEngine
