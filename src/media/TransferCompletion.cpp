#include "media/TransferCompletion.h"

#include "IxoChatEngine/ChatEngine.h"
#include "media/BatchSaveAs.h"
#include "media/Transfers.h"
#include "messaging/SendRoad.h"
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
#include <QJsonDocument>

#include <optional>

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

/// An image shared from the cloud disk, which the client sends once it has fetched the thumbnail.
bool isCloudImage(const ChatMsg &msg)
{
    return msg.type() == ChatMsgType::Image && msg.decodeFromExtra(ExtraKey::IsCloudImage, false).toBool();
}

/// The author that a share's reply names for its file.
std::optional<quint64> authorOf(const QJsonObject &share)
{
    const QJsonObject file =
        QJsonDocument::fromJson(share.value(TransferKey::File).toString().toUtf8()).object();
    if (!file.contains(ContentKey::AuthorUid))
        return std::nullopt;
    return numberOf(file.value(ContentKey::AuthorUid));
}

/// What the end of a task changes in its message. It is made alike to the task's copy and to the stored
/// message, so that neither loses what it holds beyond it: a copy may be older than the stored message, or
/// the other way round. The steps that follow from it come later.
struct EndChange
{
    FileTransferStatus status = FileTransferStatus::None;
    QVariantMap content;
    QVariantMap extra;
    bool fails = false;

    void operator()(ChatMsg &msg) const
    {
        mergeTransferState(msg, status);
        for (auto key = content.cbegin(); key != content.cend(); ++key)
            msg.encodeToContent(key.key(), key.value());
        for (auto key = extra.cbegin(); key != extra.cend(); ++key)
            msg.encodeToExtra(key.key(), key.value());
        if (fails)
            msg.setSentStatus(SentStatus::Failed);
    }
};

/// A share's ids for the content, and a cloud image's thumbnail for the extra.
void recordShare(EndChange &end, const ChatMsg &msg, const QJsonObject &share)
{
    end.content.insert(ContentKey::ShareUid, share.contains(ContentKey::ShareUid)
                                                 ? textOf(share.value(ContentKey::ShareUid))
                                                 : QString::number(msg.talkerUID()));

    if (isTeachingContent(msg.type())) {
        const QLatin1String resourceTypeKey =
            msg.type() == ChatMsgType::Homework ? ContentKey::ResourceType : shareTypeKey;
        end.content.insert(ContentKey::ShareId, textOf(share.value(ContentKey::ShareId)));
        end.content.insert(ContentKey::ResourceId, textOf(share.value(ContentKey::ResourceId)));
        end.content.insert(ContentKey::ResourceType, share.value(resourceTypeKey).toVariant().toInt());
    } else {
        const quint64 shareId = numberOf(share.value(ContentKey::ShareId));
        end.content.insert(ContentKey::ShareId, QString::number(shareId));
        if (shareId == 0)
            qCInfo(lcMedia) << "ShareComplete, but shareId == 0" << msg.content();
        if (const auto author = authorOf(share))
            end.content.insert(ContentKey::AuthorUid, *author);
    }

    if (isCloudImage(msg)) {
        const QString thumbnail = decodeThumbnail(share);
        end.extra.insert(ExtraKey::Thumbnail, thumbnail);
        end.fails = thumbnail.isEmpty();
    }
}

EndChange endOf(const ChatMsg &msg, FileTransferStatus status, const QJsonObject &jsonData)
{
    EndChange end{.status = status};
    switch (status) {
    case FileTransferStatus::UploadComplete: {
        const quint64 fileId = numberOf(jsonData.value(TransferKey::ImFileId));
        end.content.insert(ContentKey::ShareId, QString::number(fileId));
        if (fileId == 0)
            qCInfo(lcMedia) << "UploadComplete, but shareId == 0" << msg.content();
        break;
    }
    case FileTransferStatus::UploadFailed:
    case FileTransferStatus::ShareFailed:
        end.fails = true;
        break;
    case FileTransferStatus::DownloadComplete:
        end.extra.insert(ExtraKey::LocalPath, jsonData.value(TransferKey::FilePath).toString());
        break;
    case FileTransferStatus::ShareComplete:
        recordShare(end, msg, jsonData);
        break;
    case FileTransferStatus::SaveComplete:
        end.extra.insert(ExtraKey::IsSavedToCloud, true);
        end.extra.insert(ExtraKey::UserFileId, numberOf(jsonData.value(TransferKey::FileId)));
        break;
    default:
        break;
    }
    return end;
}

/// Makes \a end to the task's own copy, and marks a failure for the store. Under the maps' lock.
void recordEnd(Transfers &transfers, ChatMsg &msg, const EndChange &end)
{
    end(msg);
    if (end.fails)
        transfers.markFailed(msg, FileTransferStatus::None);
}

} // namespace

TransferCompletion::TransferCompletion(ChatEngine &engine, Transfers &transfers, BatchSaveAs &batchSaveAs,
                                       SendOnward sendOnward, const LifetimeGuard &guard)
    : m_engine(engine),
      m_transfers(transfers),
      m_batchSaveAs(batchSaveAs),
      m_sendOnward(std::move(sendOnward)),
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
    QString name;
    // Kept for the task's end, which stores it with the rest of what the task changed.
    const auto task = m_transfers.files().change(taskId, [&](const ChatMsgPtr &msg) {
        if (!msg)
            return;
        name = msg->type() == ChatMsgType::Image ? makeImageName(msg->time(), withoutQuotes(fileName))
                                                 : withoutQuotes(fileName);
        msg->encodeToExtra(ExtraKey::FileName, name);
        m_readyNames.insert(taskId, name);
    });
    if (!task || !*task)
        return;
    Q_EMIT m_engine.updateTransferReady(*task, name);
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
    // Under the map's lock, where every start writes its own state, so that a download or save started
    // meanwhile keeps its flag.
    EndChange end;
    const auto task = m_transfers.files().change(taskId, [&](const ChatMsgPtr &msg) {
        if (!msg)
            return;
        end = endOf(*msg, status, jsonData);
        if (const auto ready = m_readyNames.constFind(taskId); ready != m_readyNames.cend())
            end.extra.insert(ExtraKey::FileName, *ready);
        m_readyNames.remove(taskId);
        recordEnd(m_transfers, *msg, end);
    });
    if (!task)
        return;
    const ChatMsgPtr &msg = *task;
    if (!msg) {
        qCWarning(lcMedia) << "file transfer finish, not find target message";
        m_transfers.files().take(taskId);
        return;
    }

    // Stored before what follows, so that a share's end is stored before its message is sent.
    m_transfers.persist(msg, end);
    const bool hasFile = msg->type() == ChatMsgType::Image || msg->type() == ChatMsgType::File;
    const auto batchTask =
        FileTransferStatusOp::transferType(status) == FileTransferStatus::Download && hasFile
            ? m_batchSaveAs.takeTask(taskId)
            : std::nullopt;

    switch (status) {
    case FileTransferStatus::UploadComplete:
        shareUploadedFile(taskId, msg, numberOf(jsonData.value(TransferKey::ImFileId)));
        break;
    case FileTransferStatus::DownloadComplete:
        if (batchTask)
            m_batchSaveAs.finishDownload(*batchTask, true);
        break;
    case FileTransferStatus::ShareComplete:
        sendShared(msg, jsonData);
        break;
    default:
        break;
    }

    Q_EMIT m_engine.updateTransferStatus(msg, errorNo);
    if (batchTask && status != FileTransferStatus::DownloadComplete)
        m_batchSaveAs.finishDownload(*batchTask, false);
    // Only now, so that a message is never without a task between its registration and its share.
    m_transfers.files().take(taskId);
}

void TransferCompletion::onBatchShareTaskFinish(const QString &taskId, const QJsonObject &jsonData,
                                                int networkError, int errorNo)
{
    const QJsonArray items = jsonData.value(TransferKey::Data).toArray();
    const QJsonObject item = items.first().toObject();
    const bool isShared = networkError == 0 && errorNo == successErrorNo && !items.isEmpty()
                          && item.value(errnoKey).toInt() == successErrorNo;
    EndChange end{.status = FileTransferStatus::ShareFailed, .fails = true};
    const auto task = m_transfers.files().change(taskId, [&](const ChatMsgPtr &msg) {
        if (!msg)
            return;
        if (isShared) {
            end = {.status = FileTransferStatus::ShareComplete};
            recordShare(end, *msg, item);
        }
        recordEnd(m_transfers, *msg, end);
    });
    if (!task)
        return;
    const ChatMsgPtr &msg = *task;
    if (!msg) {
        m_transfers.files().take(taskId);
        return;
    }

    m_transfers.persist(msg, end);
    if (isShared)
        sendShared(msg, item);
    Q_EMIT m_engine.updateTransferStatus(msg, errorNo);
    m_transfers.files().take(taskId);
}

void TransferCompletion::shareUploadedFile(const QString &uploadTaskId, const ChatMsgPtr &msg, quint64 fileId)
{
    if (m_transfers.share(msg, makeImFileShareUrl(), makeImFileShareQuery(fileId), "share failed: ")
        != FileTransferManager::Ok) {
        // The upload's task is still there, and so is its lock.
        m_transfers.files().change(uploadTaskId, [this](const ChatMsgPtr &uploaded) {
            m_transfers.markFailed(*uploaded, FileTransferStatus::ShareFailed);
        });
        m_transfers.persist(msg, failureOf(FileTransferStatus::ShareFailed));
    }
}

void TransferCompletion::sendShared(const ChatMsgPtr &msg, const QJsonObject &share)
{
    if (!isTeachingContent(msg->type())) {
        if (const auto author = authorOf(share))
            requestAuthorName(msg, *author);
    }
    // The client fetches a cloud image's thumbnail and then calls thumbnailDownloadComplete(), which sends.
    // The shared thumbnail was recorded with the share's end; without one the image has failed already.
    if (isCloudImage(*msg)) {
        if (!msg->decodeFromExtra(ExtraKey::Thumbnail, QString()).toString().isEmpty())
            m_transfers.thumbnails().await(msg);
        return;
    }
    // The share's end is stored already. The send stores a refusal in a write of its own.
    if (m_sendOnward(msg) == SendRoad::Refused) {
        m_transfers.changeState([&] { m_transfers.markFailed(*msg, FileTransferStatus::None); });
        m_transfers.persist(msg, failureOf(FileTransferStatus::None));
    }
}

void TransferCompletion::requestAuthorName(const ChatMsgPtr &msg, quint64 authorUid)
{
    qCInfo(lcMedia) << "get cluster member nickname, cid" << msg->clusterID().id() << "uid:" << authorUid;
    ContactsEngine::instance()->requestClusterMemberInfo(
        msg->clusterID(), {authorUid},
        m_guard.guarded([this, msg](const auto &) { Q_EMIT m_engine.updateChatMsgs({msg}); }), false, true,
        false, false, false);
}

} // namespace IxoChatEngine
