#pragma once

#include "inclass/InClassOutbox.h"
#include "support/ClaimSet.h"
#include "support/Locked.h"
#include "transfer/TaskMap.h"

#include <set>

class QJsonObject;
enum class UploadState;

namespace IxoChatEngine {

class LifetimeGuard;

/// Takes images through upload, registration and share to the outbox, and downloads them. Reports of the web
/// proxy are handled on the engine's thread.
class InClassTransfers
{
public:
    /// A failure is told only once this thread has let its message go in \a resending.
    InClassTransfers(ChatInClassEngine &engine, const LifetimeGuard &guard, InClassOutbox &outbox,
                     ClaimSet &resending);

    int upload(const ImageTransferMsgInfo &image, const QString &path);
    int resendLocalFile(const ImageTransferMsgInfo &image);
    int resendCloudFile(const ImageTransferMsgInfo &image);
    int resendEmoteMsgInClass(const ImageTransferMsgInfo &image);
    int imageDownload(const ChatInClassMessagePtr &msg);
    bool hasFileTransferTask(const ChatInClassMessagePtr &msg) const;
    /// Whether the message with this local id has an upload or another task running.
    bool isSending(quint64 localId) const;
    /// The first send of an image whose share has completed. -1, and the message has failed, when its
    /// thumbnail can't be read.
    int sendEmoteMsgInClass(const ImageTransferMsgInfo &image);

    // The reports of the web proxy's FileTransferManager.
    void onTransferReady(const QString &taskId, const QString &fileName);
    void onFileTransferUpdate(const QString &taskId, const QString &speed, const QString &remainingTime,
                              qlonglong transferSize, qlonglong totalSize);
    void onFileTransferTaskFinish(const QString &taskId, FileTransferStatus status,
                                  const QJsonObject &jsonData, int errorNo);

    /// The upload manager's report of the end of an upload.
    void onChatFileUploaded(const ImageTransferMsgInfo &image, UploadState state, const QString &objectPath,
                            qint64 size);

private:
    /// Shares the file that upload \a uploadTaskId has registered, as the content's "shareId" names it.
    void shareRegisteredFile(const QString &uploadTaskId, const ImageTransferMsgInfo &image);
    /// Shares the file that the content's "shareId" names.
    int startShare(const ImageTransferMsgInfo &image, QString &shareTaskId);
    bool sendImage(const ImageTransferMsgInfo &image, InClassOutbox::Attempt attempt);
    /// Fails an image whose start was refused, and tells the client.
    void failImage(const ImageTransferMsgInfo &image, FileTransferStatus failedStep);
    /// A task holds \a msg now: a resend of it on this thread lets it go, as the task's end may be told
    /// before the resend returns.
    void handOver(const ChatInClassMessagePtr &msg);
    /// Tells the client of the failed step of \a msg, which a resend may then take up at once.
    void tellFailure(const ChatInClassMessagePtr &msg);

    ChatInClassEngine &m_engine;
    const LifetimeGuard &m_guard;
    InClassOutbox &m_outbox;
    ClaimSet &m_resending;
    TaskMap<ImageTransferMsgInfo> m_transferTasks;
    /// The local ids of the messages whose object-storage upload runs.
    Locked<std::multiset<quint64>> m_uploading;
};

} // namespace IxoChatEngine
