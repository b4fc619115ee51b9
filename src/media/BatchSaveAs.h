#pragma once

#include "platform/common/ChatMsg.h"
#include "support/Namespaces.h"

#include <QMap>
#include <QSet>

#include <mutex>
#include <optional>
#include <vector>

namespace IxoEngine {
class ChatEngine;
}

namespace IxoChatEngine {

class Downloads;

/// A download that belongs to a batch.
struct BatchSaveAsTask
{
    QString multiSelectId;
    ChatMsgPtr message;
    /// Where an image goes once it is in the chat's image folder; empty for a file, which is downloaded
    /// straight to its target.
    QString folder;
    QString target;
};

/// Saves the files and images of selected messages into one folder, and reports once when every item has
/// succeeded or failed. Any thread; the lock is never held while a file is copied, a download starts or a
/// signal goes out.
class BatchSaveAs
{
public:
    BatchSaveAs(ChatEngine &engine, Downloads &downloads);

    void batchSaveAs(const QString &savePath, const std::vector<ChatMsgPtr> &msgs);

    /// For the end of download \a taskId: its batch task, which leaves the batch's bookkeeping.
    std::optional<BatchSaveAsTask> takeTask(const QString &taskId);
    /// Settles the item of a download that has ended.
    void finishDownload(const BatchSaveAsTask &task, bool complete);

    void finishBatchSaveAsItem(const QString &multiSelectId, const ChatMsgPtr &msg, bool failed);

private:
    struct Item
    {
        ChatMsgPtr message;
        bool finished = false;
        bool failed = false;
    };

    void saveImage(const QString &multiSelectId, const ChatMsgPtr &msg, const QString &savePath);
    void saveFile(const QString &multiSelectId, const ChatMsgPtr &msg, const QString &savePath);
    /// Copies \a source to \a target and settles the item by the outcome.
    void copyAndSettle(const QString &multiSelectId, const ChatMsgPtr &msg, const QString &source,
                       const QString &target);
    /// A path near \a path that neither exists nor is the target of a running download, which stays taken
    /// until releaseTarget().
    QString reserveTarget(const QString &path);
    void releaseTarget(const QString &target);

    ChatEngine &m_engine;
    Downloads &m_downloads;

    mutable std::mutex m_batchSaveAsLock;
    QMap<QString, BatchSaveAsTask> m_batchSaveAsTasks;
    QMap<QString, std::vector<Item>> m_batchSaveAsItems;
    QSet<QString> m_takenTargets;
};

} // namespace IxoChatEngine
