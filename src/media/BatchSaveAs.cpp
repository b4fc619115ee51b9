/*
 * Saves the images and files among the selected chat messages to a folder and reports one result
 * for the whole batch. batchSaveAs lists the accepted messages under a new batch id, then copies
 * each one whose data is on disk and starts a download for the others. When a download ends,
 * takeTask gives back what was stored under its task id and finishDownload settles the item.
 * finishBatchSaveAsItem emits the signal once the last item is settled. One lock guards the
 * batches, the tasks and the reserved target names.
 */
#include "media/BatchSaveAs.h"

#include "IxoChatEngine/ChatEngine.h"
#include "media/Downloads.h"
#include "media/FileNames.h"
#include "messaging/Tracking.h"
#include "platform/base/IxoBaseUtils.h"
#include "platform/webproxy/FileTransferManager.h"
#include "transfer/ChatImageFiles.h"
#include "transfer/PlainId.h"
#include "transfer/TransferContent.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>

namespace IxoChatEngine {

namespace {

const QString saveAsOperation = QStringLiteral("多选-另存为");

/// Formats that the chat cannot show as a file of their own.
bool isSkipped(const ChatMsg &msg)
{
    // Only images and files can be saved. The suffix is compared in lower case, so "A.EDOC" is
    // skipped like "a.edoc".
    if (msg.type() != ChatMsgType::Image && msg.type() != ChatMsgType::File)
        return true;
    const QString suffix =
        QFileInfo(msg.decodeFromContent(ContentKey::FileName, QString()).toString()).suffix().toLower();
    return suffix == QLatin1String("edoc") || suffix == QLatin1String("eppt");
}

/// Unsent messages have no server id yet.
bool isSameMessage(const ChatMsg &a, const ChatMsg &b)
{
    // One server id is enough to compare by server id: a message with id 5 does not match one with
    // id 0, even if their local ids are equal.
    if (a.msgID() != 0 || b.msgID() != 0)
        return a.msgID() == b.msgID();
    return a.localID() == b.localID();
}

QString imageFormatOf(const QString &path)
{
    return QString::fromLatin1(QImageReader::imageFormat(path));
}

// The name depends on the current second, so images saved within one second can ask for the same
// name; reserveTarget() keeps them apart.
QString imageName()
{
    return makeImageName(QDateTime::currentSecsSinceEpoch());
}

} // namespace

BatchSaveAs::BatchSaveAs(ChatEngine &engine, Downloads &downloads) : m_engine(engine), m_downloads(downloads)
{
}

void BatchSaveAs::batchSaveAs(const QString &savePath, const std::vector<ChatMsgPtr> &msgs)
{
    const QString multiSelectId = IxoBaseUtils::createUuid();
    std::vector<ChatMsgPtr> accepted;
    for (const ChatMsgPtr &msg : msgs) {
        if (msg && !isSkipped(*msg))
            accepted.push_back(msg);
    }
    // With nothing to save no batch is entered, and no finished signal follows.
    if (accepted.empty())
        return;

    {
        // All items are listed before the first is started. Otherwise, of three local images, the
        // first copy would find itself the only item and report the batch as finished.
        const std::lock_guard lock(m_batchSaveAsLock);
        std::vector<Item> &items = m_batchSaveAsItems[multiSelectId];
        for (const ChatMsgPtr &msg : accepted)
            items.push_back({msg});
    }

    // Runs without the lock, which the calls below take themselves.
    for (const ChatMsgPtr &msg : accepted) {
        if (msg->type() == ChatMsgType::Image)
            saveImage(multiSelectId, msg, savePath);
        else
            saveFile(multiSelectId, msg, savePath);
    }
}

void BatchSaveAs::saveImage(const QString &multiSelectId, const ChatMsgPtr &msg, const QString &savePath)
{
    const QString path =
        chatImages.getChatImageFile(msg->decodeFromContent(ContentKey::FileId, QString()).toString());
    if (path.isEmpty())
        return finishBatchSaveAsItem(multiSelectId, msg, true);

    // The size is 0 for a missing file as well as for an empty one, so both lead to a download.
    if (QFileInfo(path).size() == 0) {
        // Stores the folder and no target, because the suffix is read from the image once it is
        // there; finishDownload() then picks the name.
        const auto enter = [&](const QString &taskId) {
            const std::lock_guard lock(m_batchSaveAsLock);
            m_batchSaveAsTasks.insert(taskId, {multiSelectId, msg, savePath, {}});
        };
        if (m_downloads.imageDownload(msg, nullptr, enter) != FileTransferManager::Ok)
            finishBatchSaveAsItem(multiSelectId, msg, true);
        return;
    }

    // The suffix given by the message is used only if it passes isPlainId(); otherwise the format
    // is detected from the image itself. An image without either counts as failed.
    QString suffix = QFileInfo(msg->decodeFromExtra(ExtraKey::FileName, QString()).toString()).suffix();
    if (suffix.isEmpty() || !isPlainId(suffix))
        suffix = imageFormatOf(path);
    if (suffix.isEmpty())
        return finishBatchSaveAsItem(multiSelectId, msg, true);

    // The name stays reserved during the copy. After that the file itself keeps it taken.
    const QString target = reserveTarget(pathInFolder(savePath, imageName() + u'.' + suffix));
    copyAndSettle(multiSelectId, msg, path, target);
    releaseTarget(target);
}

void BatchSaveAs::saveFile(const QString &multiSelectId, const ChatMsgPtr &msg, const QString &savePath)
{
    const QString name = safeFileName(msg->decodeFromContent(ContentKey::FileName, QString()).toString(),
                                      msg->decodeFromContent(ContentKey::ShareId, 0).toULongLong());
    // Reserved before it is known whether a download is needed: the download writes straight to
    // this path, and the name must stay taken until takeTask() frees it.
    const QString target = reserveTarget(pathInFolder(savePath, name));
    const QString local = msg->decodeFromExtra(ExtraKey::LocalPath, QString()).toString();

    // The recorded path may point to a file that is no longer there, in which case it is
    // downloaded again.
    if (local.isEmpty() || !QFileInfo::exists(local)) {
        const auto enter = [&](const QString &taskId) {
            const std::lock_guard lock(m_batchSaveAsLock);
            m_batchSaveAsTasks.insert(taskId, {multiSelectId, msg, {}, target});
        };
        if (m_downloads.fileDownload(msg, VelistoFileType::File, target, nullptr, enter)
            != FileTransferManager::Ok) {
            releaseTarget(target);
            finishBatchSaveAsItem(multiSelectId, msg, true);
        }
        return;
    }

    copyAndSettle(multiSelectId, msg, local, target);
    releaseTarget(target);
}

void BatchSaveAs::copyAndSettle(const QString &multiSelectId, const ChatMsgPtr &msg, const QString &source,
                                const QString &target)
{
    // QFile::copy() does not overwrite, so a file that has appeared at the target meanwhile makes
    // the item fail.
    const bool copied = QFile::copy(source, target);
    finishBatchSaveAsItem(multiSelectId, msg, !copied);
    if (copied)
        trackMessageOperation(msg, saveAsOperation, multiSelectId);
}

// Removes the task as it returns it, so a second call with the same id gets nothing, as does an id
// that no batch has entered.
std::optional<BatchSaveAsTask> BatchSaveAs::takeTask(const QString &taskId)
{
    const std::lock_guard lock(m_batchSaveAsLock);
    if (!m_batchSaveAsTasks.contains(taskId))
        return std::nullopt;
    const BatchSaveAsTask task = m_batchSaveAsTasks.take(taskId);
    m_takenTargets.remove(task.target);
    return task;
}

void BatchSaveAs::finishDownload(const BatchSaveAsTask &task, bool complete)
{
    if (!complete)
        return finishBatchSaveAsItem(task.multiSelectId, task.message, true);

    // A file was downloaded to its target directly, so there is nothing left to copy. An image
    // went to the chat's image folder and still needs a name and a copy.
    if (task.message->type() == ChatMsgType::File) {
        finishBatchSaveAsItem(task.multiSelectId, task.message, false);
        trackMessageOperation(task.message, saveAsOperation, task.multiSelectId);
        return;
    }

    const QString source = chatImages.getChatImageFile(
        task.message->decodeFromContent(ContentKey::FileId, QString()).toString());
    const QString target =
        reserveTarget(pathInFolder(task.folder, imageName() + u'.' + imageFormatOf(source)));
    copyAndSettle(task.multiSelectId, task.message, source, target);
    releaseTarget(target);
}

void BatchSaveAs::finishBatchSaveAsItem(const QString &multiSelectId, const ChatMsgPtr &msg, bool failed)
{
    bool allSettled = true;
    bool anyError = false;
    bool anySuccess = false;
    {
        const std::lock_guard lock(m_batchSaveAsLock);
        const auto batch = m_batchSaveAsItems.find(multiSelectId);
        // A batch that has already been reported is gone from the map, so a late result for it is
        // ignored.
        if (!msg || batch == m_batchSaveAsItems.end())
            return;
        // Goes through all the items without stopping at a match, because it also gathers the
        // state of the batch. Two saved items and one failed give both anyError and anySuccess;
        // one unfinished item holds the signal back.
        for (Item &item : *batch) {
            if (!item.message)
                continue;
            if (isSameMessage(*item.message, *msg)) {
                item.finished = true;
                item.failed = failed;
            }
            allSettled = allSettled && item.finished;
            anyError = anyError || (item.finished && item.failed);
            anySuccess = anySuccess || (item.finished && !item.failed);
        }
        if (!allSettled)
            return;
        // Erased under the same lock that found the batch complete, so only one thread goes on to
        // emit.
        m_batchSaveAsItems.erase(batch);
    }
    // Emitted after the lock is released, so a directly connected slot can start another batch.
    Q_EMIT m_engine.batchSaveAsFinished(multiSelectId, anyError, anySuccess);
}

QString BatchSaveAs::reserveTarget(const QString &path)
{
    const std::lock_guard lock(m_batchSaveAsLock);
    // The search and the insertion share one lock, so two threads cannot choose the same name.
    // Names in the set count as taken although their files may not exist yet.
    const QString target = IxoChatEngine::makeUniqueFilePath(path, [this](const QString &candidate) {
        return QFileInfo::exists(candidate) || m_takenTargets.contains(candidate);
    });
    m_takenTargets.insert(target);
    return target;
}

void BatchSaveAs::releaseTarget(const QString &target)
{
    const std::lock_guard lock(m_batchSaveAsLock);
    m_takenTargets.remove(target);
}

} // namespace IxoChatEngine
