#include "media/TransferCompletion.h"

#include "IxoChatEngine/ChatEngine.h"
#include "media/BatchSaveAs.h"
#include "media/Transfers.h"
#include "messaging/SendRoad.h"
#include "platform/common/JsonText.h"
#include "platform/contacts/ContactsEngine.h"
#include "platform/webproxy/FileTransferManager.h"
#include "platform/webproxy/FileUploadManager.h"
#include "support/LifetimeGuard.h"
#include "support/Logging.h"
#include "transfer/SignedQueries.h"
#include "transfer/Thumbnails.h"
#include "transfer/TransferContent.h"
#include "transfer/WebKeys.h"

#include <QJsonArray>

namespace IxoChatEngine {

namespace {

const QLatin1String shareTypeKey("shareType");
/// The "errno" of a reply, and of each of its items, that says that all is well.
constexpr int successErrorNo = 1;
const QLatin1String errnoKey("errno");

QString textOf(const QJsonValue &value)
{
    return value.toVariant().toString();
}

quint64 numberOf(const QJsonValue &value)
{
    return value.toVariant().toULongLong();
}

bool isTeachingContent(ChatMsgType type)
{
    return type == ChatMsgType::Homework || type == ChatMsgType::Exam || type == ChatMsgType::TestPaper;
}

QString withoutQuotes(QString name)
{
    if (name.startsWith(u'"'))
        name.remove(0, 1);
    if (name.endsWith(u'"'))
        name.chop(1);
    return name;
}

} // namespace

TransferCompletion::TransferCompletion(ChatEngine &engine, Transfers &transfers, BatchSaveAs &batchSaveAs,
                                       const LifetimeGuard &guard)
    : m_engine(engine),
      m_transfers(transfers),
      m_batchSaveAs(batchSaveAs),
      m_guard(guard)
{
}

void TransferCompletion::connectToWebProxy(QObject *engine)
{
    FileTransferManager *files = FileTransferManager::instance();
    QObject::connect(
        files, &FileTransferManager::transferReady, engine,
        [this](const QString &taskId, const QString &fileName) { onTransferReady(taskId, fileName); },
        Qt::QueuedConnection);
    QObject::connect(
        files, &FileTransferManager::updateProcess, engine,
        [this](const QString &taskId, const QString &speed, const QString &remainingTime, qlonglong done,
               qlonglong total) { onFileTransferUpdate(taskId, speed, remainingTime, done, total); },
        Qt::QueuedConnection);
    QObject::connect(
        files, &FileTransferManager::updateStatus, engine,
        [this](const QString &taskId, FileTransferStatus status, const QJsonObject &jsonData,
               int networkError,
               int errorNo) { onFileTransferTaskFinish(taskId, status, jsonData, networkError, errorNo); },
        Qt::QueuedConnection);
    QObject::connect(
        files, &FileTransferManager::updateBatchShareStatus, engine,
        [this](const QString &taskId, const QJsonObject &jsonData, int networkError, int errorNo) {
            onBatchShareTaskFinish(taskId, jsonData, networkError, errorNo);
        },
        Qt::QueuedConnection);
    QObject::connect(
        FileUploadManager::instance(), &FileUploadManager::uploadProgress, engine,
        [this](const QString &taskId, qlonglong sent, qlonglong total) {
            onFileTransferUpdateByObjectUploader(taskId, sent, total);
        },
        Qt::QueuedConnection);
}

void TransferCompletion::onTransferReady(const QString &taskId, const QString &fileName)
{
    const auto task = m_transfers.files().find(taskId);
    if (!task || !*task)
        return;
    const ChatMsgPtr &msg = *task;
    const QString name = msg->type() == ChatMsgType::Image
                             ? makeImageName(msg->time(), withoutQuotes(fileName))
                             : withoutQuotes(fileName);
    msg->encodeToExtra(ExtraKey::FileName, name);
    Q_EMIT m_engine.updateTransferReady(msg, name);
}

void TransferCompletion::onFileTransferUpdate(const QString &taskId, const QString &speed,
                                              const QString &remainingTime, qlonglong transferSize,
                                              qlonglong totalSize)
{
    if (const auto task = m_transfers.files().find(taskId); task && *task)
        Q_EMIT m_engine.updateTransferProcess(*task, speed, remainingTime, transferSize, totalSize);
}

void TransferCompletion::onFileTransferUpdateByObjectUploader(const QString &taskId, qlonglong bytesSent,
                                                              qlonglong bytesTotal)
{
    if (const auto task = m_transfers.uploads().find(taskId); task && *task)
        Q_EMIT m_engine.updateTransferProcess(*task, {}, {}, bytesSent, bytesTotal);
}

void TransferCompletion::onFileTransferTaskFinish(const QString &taskId, FileTransferStatus status,
                                                  const QJsonObject &jsonData, int /*networkError*/,
                                                  int errorNo)
{
    using namespace FileTransferStatusOp;

    const auto task = m_transfers.files().find(taskId);
    if (!task)
        return;
    const ChatMsgPtr &msg = *task;
    if (!msg) {
        qCWarning(lcMedia) << "file transfer finish, not find target message";
        m_transfers.files().take(taskId);
        return;
    }

    msg->encodeToExtra(ExtraKey::TransferState, mergeTransferStatus(transferStateOf(*msg), status));
    const bool hasFile = msg->type() == ChatMsgType::Image || msg->type() == ChatMsgType::File;
    const auto batchTask = transferType(status) == FileTransferStatus::Download && hasFile
                               ? m_batchSaveAs.takeTask(taskId)
                               : std::nullopt;

    switch (status) {
    case FileTransferStatus::UploadComplete:
        shareUploadedFile(msg, jsonData);
        break;
    case FileTransferStatus::UploadFailed:
    case FileTransferStatus::ShareFailed:
        Transfers::markFailed(*msg, FileTransferStatus::None);
        break;
    case FileTransferStatus::DownloadComplete:
        msg->encodeToExtra(ExtraKey::LocalPath, jsonData.value(TransferKey::FilePath).toString());
        if (batchTask)
            m_batchSaveAs.finishDownload(*batchTask, true);
        break;
    case FileTransferStatus::ShareComplete:
        completeShare(msg, jsonData);
        break;
    case FileTransferStatus::SaveComplete:
        msg->encodeToExtra(ExtraKey::IsSavedToCloud, true);
        msg->encodeToExtra(ExtraKey::UserFileId, numberOf(jsonData.value(TransferKey::FileId)));
        break;
    default:
        break;
    }

    m_transfers.persist(msg);
    Q_EMIT m_engine.updateTransferStatus(msg, errorNo);
    if (batchTask && status != FileTransferStatus::DownloadComplete)
        m_batchSaveAs.finishDownload(*batchTask, false);
    // Only now, so that a message is never without a task between its registration and its share.
    m_transfers.files().take(taskId);
}

void TransferCompletion::onBatchShareTaskFinish(const QString &taskId, const QJsonObject &jsonData,
                                                int networkError, int errorNo)
{
    const auto task = m_transfers.files().find(taskId);
    if (!task)
        return;
    const ChatMsgPtr &msg = *task;
    if (!msg) {
        m_transfers.files().take(taskId);
        return;
    }

    const QJsonArray items = jsonData.value(TransferKey::Data).toArray();
    const QJsonObject item = items.first().toObject();
    if (networkError != 0 || errorNo != successErrorNo || items.isEmpty()
        || item.value(errnoKey).toInt() != successErrorNo) {
        Transfers::markFailed(*msg, FileTransferStatus::ShareFailed);
    } else {
        mergeTransferState(*msg, FileTransferStatus::ShareComplete);
        completeShare(msg, item);
    }

    m_transfers.persist(msg);
    Q_EMIT m_engine.updateTransferStatus(msg, errorNo);
    m_transfers.files().take(taskId);
}

void TransferCompletion::shareUploadedFile(const ChatMsgPtr &msg, const QJsonObject &jsonData)
{
    const quint64 fileId = numberOf(jsonData.value(TransferKey::ImFileId));
    msg->encodeToContent(ContentKey::ShareId, QString::number(fileId));
    if (fileId == 0)
        qCInfo(lcMedia) << "UploadComplete, but shareId == 0" << msg->content();
    if (m_transfers.share(msg, makeImFileShareUrl(), makeImFileShareQuery(fileId), "share failed: ")
        != FileTransferManager::Ok)
        Transfers::markFailed(*msg, FileTransferStatus::ShareFailed);
}

void TransferCompletion::completeShare(const ChatMsgPtr &msg, const QJsonObject &share)
{
    const bool isCloudImage = msg->decodeFromExtra(ExtraKey::IsCloudImage, false).toBool();
    msg->encodeToContent(ContentKey::ShareUid, share.contains(ContentKey::ShareUid)
                                                   ? textOf(share.value(ContentKey::ShareUid))
                                                   : QString::number(msg->talkerUID()));

    if (isTeachingContent(msg->type())) {
        const QLatin1String resourceTypeKey =
            msg->type() == ChatMsgType::Homework ? ContentKey::ResourceType : shareTypeKey;
        msg->encodeToContent(ContentKey::ShareId, textOf(share.value(ContentKey::ShareId)));
        msg->encodeToContent(ContentKey::ResourceId, textOf(share.value(ContentKey::ResourceId)));
        msg->encodeToContent(ContentKey::ResourceType, share.value(resourceTypeKey).toVariant().toInt());
    } else {
        const quint64 shareId = numberOf(share.value(ContentKey::ShareId));
        msg->encodeToContent(ContentKey::ShareId, QString::number(shareId));
        if (shareId == 0)
            qCInfo(lcMedia) << "ShareComplete, but shareId == 0" << msg->content();
        requestAuthorName(msg, share);
    }

    if (msg->type() == ChatMsgType::Image && isCloudImage) {
        // The client fetches this thumbnail and then calls thumbnailDownloadComplete(), which sends.
        const QString thumbnail = decodeThumbnail(share);
        msg->encodeToExtra(ExtraKey::Thumbnail, thumbnail);
        if (thumbnail.isEmpty())
            Transfers::markFailed(*msg, FileTransferStatus::None);
        else
            m_transfers.thumbnails().await(msg);
        return;
    }
    ChatMsgPtr sent = msg;
    if (m_engine.resendMsg(sent, true) == SendRoad::Refused)
        Transfers::markFailed(*msg, FileTransferStatus::None);
}

void TransferCompletion::requestAuthorName(const ChatMsgPtr &msg, const QJsonObject &share)
{
    const QJsonObject file = JsonText::parse(share.value(TransferKey::File).toString());
    if (!file.contains(ContentKey::AuthorUid))
        return;
    const quint64 authorUid = numberOf(file.value(ContentKey::AuthorUid));
    msg->encodeToContent(ContentKey::AuthorUid, authorUid);
    qCInfo(lcMedia) << "get cluster member nickname, cid" << msg->clusterID().id() << "uid:" << authorUid;
    ContactsEngine::instance()->requestClusterMemberInfo(
        msg->clusterID(), {authorUid}, m_guard.guarded([this, msg](const ContactsEngine::MemberNames &) {
            Q_EMIT m_engine.updateChatMsgs({msg});
        }),
        false, true, false, false, false);
}

} // namespace IxoChatEngine
