#pragma once

#include "platform/Export.h"
#include "platform/webproxy/FileTransferStatus.h"

#include <QJsonObject>
#include <QObject>
#include <QUrl>
#include <QUrlQuery>
#include <QVariantMap>

#include <memory>

namespace WebProxy {
class RunningTasks;
}

/// Usage data about an upload. The chat has none to give.
struct FileTransferTrackPod
{
};

/// The file tasks of the cloud disk. Any thread may start one; the signals come from the network thread.
///
/// A start returns 0 and writes a new task id, or is refused and leaves the id alone. A started task ends
/// with exactly one report, never inside the start call: complete, failed or cancelled, in the task's kind.
class IXO_PLATFORM_EXPORT FileTransferManager : public QObject
{
    Q_OBJECT

public:
    enum Result {
        Ok = 0,
        /// The address is no absolute HTTP address.
        InvalidUrl = 2,
        /// A download has no target path.
        InvalidPath = 3,
        UnknownTask = 4,
    };

    static FileTransferManager *instance();

    /// Registers an object that FileUploadManager has stored as a file of the cloud disk.
    int uploadFilePath(const QUrl &url, const QUrlQuery &query, QString &taskId,
                       const FileTransferTrackPod &track = {});
    int share(const QUrl &url, const QUrlQuery &query, QString &taskId);
    /// Never refused; ends with updateBatchShareStatus.
    void batchShare(const QString &url, const QVariantMap &params, QString &taskId);
    int save(const QUrl &url, const QUrlQuery &query, QString &taskId);
    int saveToOrgCloud(const QString &url, const QVariantMap &params, QString &taskId);
    /// Asks \a url where the file lies below \a fileServerUrl, and fetches it. The end report of a complete
    /// download holds \a savePath as "filePath".
    int download(const QUrl &url, const QUrlQuery &query, const QString &savePath, QString &taskId,
                 const QString &fileServerUrl);

    /// Cancels a task; its end report follows.
    int closeTransfer(const QString &taskId);

Q_SIGNALS:
    /// A download has learnt the name of its file.
    void transferReady(const QString &taskId, const QString &fileName);
    void updateProcess(const QString &taskId, const QString &speed, const QString &remainingTime,
                       qlonglong transferSize, qlonglong totalSize);
    /// \a jsonData is the "data" of the reply.
    void updateStatus(const QString &taskId, FileTransferStatus status, const QJsonObject &jsonData,
                      int networkError, int errorNo);
    /// \a jsonData is the whole reply.
    void updateBatchShareStatus(const QString &taskId, const QJsonObject &jsonData, int networkError,
                                int errorNo);

private:
    FileTransferManager();
    ~FileTransferManager() override;

    int startRequest(FileTransferStatus kind, const QUrl &url, const QVariantMap &params, QString &taskId);
    void fetchFile(const QString &taskId, const QString &url, const QString &savePath);
    void finish(const QString &taskId, FileTransferStatus kind, const QJsonObject &jsonData, int networkError,
                int errorNo);

    const std::unique_ptr<WebProxy::RunningTasks> m_tasks;
};
