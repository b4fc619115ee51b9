#pragma once

#include "platform/common/ChatMsg.h"
#include "platform/webproxy/FileTransferStatus.h"
#include "support/Namespaces.h"

#include <QHash>
#include <QString>

#include <functional>

class QJsonObject;

namespace IxoEngine {
class ChatEngine;
}

namespace IxoChatEngine {

class BatchSaveAs;
class LifetimeGuard;
class Transfers;

/// What the web proxy reports of the chat's tasks, on the engine's thread: the name of a download, progress,
/// and each task's end with its follow-up. A finished upload is shared, a finished share sends its message, a
/// finished download settles its batch item, a finished save marks the message saved.
class TransferCompletion
{
public:
    /// Sends a message whose share has ended, as the next step of its send, and answers with the result.
    using SendOnward = std::function<int(const ChatMsgPtr &msg)>;

    TransferCompletion(ChatEngine &engine, Transfers &transfers, BatchSaveAs &batchSaveAs,
                       SendOnward sendOnward, const LifetimeGuard &guard);

    /// Follows the web proxy's signals, queued to \a engine.
    void connectToWebProxy(QObject *engine);

    void onTransferReady(const QString &taskId, const QString &fileName);
    void onFileTransferUpdate(const QString &taskId, const QString &speed, const QString &remainingTime,
                              qlonglong transferSize, qlonglong totalSize);
    void onFileTransferUpdateByObjectUploader(const QString &taskId, qlonglong bytesSent,
                                              qlonglong bytesTotal);
    void onFileTransferTaskFinish(const QString &taskId, FileTransferStatus transferStatus,
                                  const QJsonObject &jsonData, int networkError, int errorNo);
    /// The end of an organisation's share, whose reply holds one item for each file.
    void onBatchShareTaskFinish(const QString &taskId, const QJsonObject &jsonData, int networkError,
                                int errorNo);

private:
    /// Shares the file that upload \a uploadTaskId has registered as \a fileId.
    void shareUploadedFile(const QString &uploadTaskId, const ChatMsgPtr &msg, quint64 fileId);
    /// Sends a message whose share is complete, unless it is a cloud image, and asks for its author's name.
    void sendShared(const ChatMsgPtr &msg, const QJsonObject &share);
    void requestAuthorName(const ChatMsgPtr &msg, quint64 authorUid);

    ChatEngine &m_engine;
    Transfers &m_transfers;
    BatchSaveAs &m_batchSaveAs;
    SendOnward m_sendOnward;
    const LifetimeGuard &m_guard;
    /// The names that the ready reports gave, by task, until the task's end. Under the lock of the task maps.
    QHash<QString, QString> m_readyNames;
};

} // namespace IxoChatEngine
