/*
 * Sends files as chat messages: local ones by upload, those on a cloud disk by share, and finished
 * file messages directly. A first send checks the cluster, builds the message, claims it on the
 * send road and publishes it, and only then hands the road a lambda that starts the transfer or
 * passes the message to the outbox. Resends take an existing message and go through the road's
 * resend instead. processSendCloudFile() and shareCloudFile() come before this path: they may wait
 * for a video's cover, and then call the engine.
 */
#include "media/FileSender.h"

#include "IxoChatEngine/ChatEngine.h"
#include "media/CoverImages.h"
#include "media/FileNames.h"
#include "media/MediaRoad.h"
#include "media/Uploads.h"
#include "messaging/MessagePublisher.h"
#include "messaging/Outbox.h"
#include "platform/base/IxoBaseUtils.h"
#include "platform/core/CoreEngine.h"
#include "platform/utils/IxoUtils.h"
#include "support/Logging.h"
#include "transfer/ChatImageFiles.h"
#include "transfer/SignedQueries.h"
#include "transfer/Thumbnails.h"
#include "transfer/TransferContent.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace IxoChatEngine {

namespace {

/// The timing probe of a local file send, which ends with every return.
class SendProbe
{
public:
    SendProbe() { IxoUtils::startTrackTime(name, kind); }
    ~SendProbe() { IxoUtils::endTrackTime(name, kind); }
    // A copy would end the same timing a second time.
    Q_DISABLE_COPY_MOVE(SendProbe)

private:
    static inline const QString name = QStringLiteral("chat sendLocalFile");
    static constexpr int kind = 2;
};

/// What the client picked on the cloud disk; any other value is a plain file.
enum class CloudFileType {
    Homework = 1,
    Exam = 2,
    TestPaper = 3,
};

ChatMsgType cloudFileType(int fileType)
{
    // The enum's underlying type is int, so the cast is valid for any value: 2 gives Exam, while 0
    // or 7 matches no case and ends up as File.
    switch (CloudFileType(fileType)) {
    case CloudFileType::Homework:
        return ChatMsgType::Homework;
    case CloudFileType::Exam:
        return ChatMsgType::Exam;
    case CloudFileType::TestPaper:
        return ChatMsgType::TestPaper;
    }
    return ChatMsgType::File;
}

bool isVideoName(const QString &fileName)
{
    // The suffix is what follows the last dot, so "Clip.old.MP4" is looked up as "mp4".
    return isVideoSuffix(QFileInfo(fileName).suffix().toLower());
}

QString coverUrl(const QString &path)
{
    return IxoBaseUtils::urlSplicing(CoreEngine::instance()->getFileServerUrl(), path);
}

} // namespace

FileSender::FileSender(ChatEngine &engine, MessagePublisher &publisher, SendRoad &road, Outbox &outbox,
                       Transfers &transfers, Uploads &uploads, CoverImages &covers)
    : m_engine(engine),
      m_publisher(publisher),
      m_road(road),
      m_outbox(outbox),
      m_transfers(transfers),
      m_uploads(uploads),
      m_covers(covers)
{
}

int FileSender::sendLocalFile(const ClusterID &id, const QString &path, quint64 quoteMsgId,
                              quint64 videoLength)
{
    const QFileInfo file(path);
    if (!file.exists())
        return NoSuchFile;
    // Created after the existence check, so a missing file is not timed, while a refusal for an
    // unknown cluster is.
    const SendProbe probe;

    const ClusterCheck check = checkCluster(id);
    if (check.isUnknown())
        return SendRoad::Refused;

    const ChatMsgPtr msg = makeOwnMessage(id, ChatMsgType::File, check);
    msg->setContent(makeFileContent(0, msg->talkerUID(), file.fileName(), quint64(file.size()),
                                    quint32(videoLength), FileSource::LocalDisk));
    // The path is kept with the message because a resend has only the message to find the file by.
    msg->setExtra(makeTransferExtra(FileTransferStatus::UploadInProgress, path));
    msg->setQuoteMsgID(quoteMsgId);
    // Claimed before publishing, so that a resend made in answer to the message's appearance finds
    // it already held. The claim then moves into the road and is not to be used here again.
    ClaimSet::Claim claim = m_road.claimToSend(*msg);
    m_publisher.publish(msg);
    return m_road.send(
        std::move(claim), check, msg, [this, msg, path] { return m_uploads.upload(msg, path, false); },
        failing(m_transfers, msg, FileTransferStatus::UploadFailed));
}

int FileSender::reSendLocalFile(const ChatMsgPtr &msg)
{
    const ClusterCheck check = checkCluster(msg->clusterID());
    // A message without a local path yields an empty string, which names no existing file and is
    // therefore refused below as well.
    const QString path = msg->decodeFromExtra(ExtraKey::LocalPath, QString()).toString();
    // What can be known before the message moves refuses it as it is.
    if (!QFileInfo::exists(path)) {
        qCWarning(lcMedia) << "resend refused, the file is gone:" << path;
        return SendRoad::Refused;
    }
    return m_road.resend(
        check, msg, [this, msg, path] { return m_uploads.upload(msg, path, true); },
        failing(m_transfers, msg, FileTransferStatus::UploadFailed));
}

int FileSender::sendCloudFile(const ClusterID &id, int fileType, quint64 fileId, const QString &fileName,
                              quint64 fileSize, quint64 schoolId, quint64 orgDiskId, bool isWeike,
                              uint duration, const QString &coverImgId)
{
    const ClusterCheck check = checkCluster(id);
    if (check.isUnknown())
        return SendRoad::Refused;

    const ChatMsgPtr msg = makeOwnMessage(id, cloudFileType(fileType), check);
    msg->setContent(makeFileContent(fileId, msg->talkerUID(), fileName, fileSize, duration,
                                    FileSource::CloudDisk, isWeike));
    msg->setExtra(makeTransferExtra(FileTransferStatus::ShareInProgress, {}));
    // The key is written only for a real id, so a message without a cover does not carry an empty
    // one.
    if (!coverImgId.isEmpty())
        msg->encodeToExtra(ExtraKey::CoverImageId, coverImgId);
    ClaimSet::Claim claim = m_road.claimToSend(*msg);
    m_publisher.publish(msg);

    // Captures copies, so the share does not depend on this call's parameters.
    const auto share = [this, msg, fileId, schoolId, orgDiskId] {
        return m_transfers.shareCloudFile(msg, fileId, schoolId, orgDiskId);
    };
    return sendFailingAt(FileTransferStatus::ShareFailed, m_road, m_transfers, std::move(claim), check, msg,
                         share);
}

void FileSender::processSendCloudFile(const ClusterID &id, int fileType, quint64 fileId,
                                      const QString &fileName, quint64 fileSize, uint transitionState,
                                      const QString &previewImg, const QString &duration, quint64 schoolId,
                                      quint64 orgDiskId, bool isWeike)
{
    constexpr uint previewReady = 2;
    // Fields count from the hours down: "1:02:03.7" gives 3600 + 120 + 3 = 3723, and "1:30" is an
    // hour and a half, 5400. Unreadable text gives 0 and does not stop the send.
    const quint32 seconds = durationSeconds(duration);
    // The capture copies the arguments, including those taken by reference, because the cover may
    // arrive after this method has returned. The result of the send is dropped, as there is no
    // caller left to take it.
    const auto send = [=, this](const QString &coverImgId) {
        m_engine.sendCloudFile(id, fileType, fileId, fileName, fileSize, schoolId, orgDiskId, isWeike,
                               seconds, coverImgId);
    };
    // Only a video whose preview is ready waits. A cover that fails to download still leads to the
    // send, since await() answers in that case too.
    if (isVideoName(fileName) && !previewImg.isEmpty() && transitionState == previewReady)
        m_covers.await(coverUrl(previewImg), send);
    else
        send(previewImg);
}

int FileSender::reSendCloudFile(const ChatMsgPtr &msg)
{
    const ClusterCheck check = checkCluster(msg->clusterID());
    // The resend shares by the share id in the message's content, not by the disk ids that
    // sendCloudFile() was given, which are not parameters here.
    const quint64 shareId = msg->decodeFromContent(ContentKey::ShareId, 0).toULongLong();
    const auto share = [this, msg, shareId] {
        const int result = m_transfers.share(msg, makeFileShareUrl(), makeFileShareQuery(shareId),
                                             "upload failed: ", FileTransferStatus::ShareInProgress);
        // share() is called directly here, so the start is announced in this lambda, and only once
        // the share was accepted.
        if (result == SendRoad::Accepted)
            m_transfers.announceStart(msg, FileTransferStatus::ShareInProgress);
        return result;
    };
    return resendFailingAt(FileTransferStatus::ShareFailed, m_road, m_transfers, check, msg, share);
}

int FileSender::shareFile(ChatMsgType type, const ClusterID &id, uint time, const QString &content,
                          const QString &extra, quint64 quoteMsgId, const QString &coverImgId,
                          quint64 *pLocalId)
{
    const ClusterCheck check = checkCluster(id);
    if (check.isUnknown())
        return SendRoad::Refused;

    const ChatMsgPtr msg = makeOwnMessage(id, type, check);
    msg->setStrTalker(CoreEngine::instance()->getTalkerName());
    msg->setTime(time);
    msg->setContent(content);
    msg->setExtra(extra);
    msg->setQuoteMsgID(quoteMsgId);
    // This has to follow setExtra(), so that the cover id is added to the caller's extra and not
    // replaced by it.
    if (!coverImgId.isEmpty())
        msg->encodeToExtra(ExtraKey::CoverImageId, coverImgId);
    ClaimSet::Claim claim = m_road.claimToSend(*msg);
    m_publisher.publish(msg);
    // Written before the send, so the caller has the id even if the road then refuses; a refusal
    // for an unknown cluster leaves it untouched.
    if (pLocalId)
        *pLocalId = msg->localID();

    return m_road.send(std::move(claim), check, msg, [this, msg] {
        QByteArray cover;
        // Read back from the message, so a cover id that was already in the caller's extra counts
        // too when coverImgId is empty.
        const QString coverId = msg->decodeFromExtra(ExtraKey::CoverImageId, QString()).toString();
        if (msg->type() == ChatMsgType::File && !coverId.isEmpty()) {
            // An unreadable thumbnail does not hold the message back: it goes out with an empty
            // body.
            if (const auto thumbnail = readThumbnail(chatImages.getChatImageThumbnail(coverId))) {
                cover = *thumbnail;
                qCInfo(lcMedia) << "thumbnail len: " << cover.size();
            }
        }
        m_outbox.sendWithBody(msg, cover);
        return SendRoad::Accepted;
    });
}

void FileSender::shareCloudFile(ChatMsgType type, const ClusterID &id, uint time, const QString &content,
                                const QString &extra, const QString &coverImgPath)
{
    // No message holds the content yet.
    const QString fileName =
        QJsonDocument::fromJson(content.toUtf8()).object().value(ContentKey::FileName).toString();
    // Content that is not a JSON object, or has no file name, leaves fileName empty and is still
    // sent. The message made from here quotes nothing, and its local id is not reported.
    const auto send = [=, this](const QString &coverImgId) {
        m_engine.shareFile(type, id, time, content, extra, 0, coverImgId, nullptr);
    };
    if (isVideoName(fileName) && !coverImgPath.isEmpty())
        m_covers.await(coverUrl(coverImgPath), send);
    else
        send({});
}

} // namespace IxoChatEngine
