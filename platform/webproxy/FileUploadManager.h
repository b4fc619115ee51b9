#pragma once

#include "platform/Export.h"

#include <QObject>
#include <QSharedPointer>

#include <functional>
#include <memory>

namespace WebProxy {
class RunningTasks;
}

/// The kind of access that an upload asks of the object storage.
enum class TokenFlag {
    ChatFile = 6
};

/// Where in the object storage an upload goes. This storage reads the prefix code and the token flag; the
/// other options are a real storage's own, and the chat leaves them unset.
struct UploadPathPrefixPod
{
    UploadPathPrefixPod(QString prefixCode, TokenFlag tokenFlag, bool isPublic, QString bucket,
                        QString region, QString folder)
        : prefixCode(std::move(prefixCode)),
          tokenFlag(tokenFlag),
          isPublic(isPublic),
          bucket(std::move(bucket)),
          region(std::move(region)),
          folder(std::move(folder))
    {
    }

    QString prefixCode;
    TokenFlag tokenFlag;
    bool isPublic;
    QString bucket;
    QString region;
    QString folder;
};

enum class UploadState {
    Complete = 0,
    Aborted = 1,
    Failed = 2
};

/// Streams local files into the object storage. Any thread may start an upload; its progress and its callback
/// come from the network thread.
class IXO_PLATFORM_EXPORT FileUploadManager : public QObject
{
    Q_OBJECT

public:
    /// \a objectPath is empty unless the upload is complete. It ends in the file's name.
    using Callback = std::function<void(const QString &taskId, UploadState state, const QString &objectPath,
                                        qint64 fileSize)>;

    static FileUploadManager *instance();

    /// Writes a new task id and calls \a callback exactly once, never inside this call. Returns false when
    /// \a path is no readable file or \a prefix is null, and the upload then ends as failed.
    bool requestUploadChatFile(const QString &path, Callback callback, QString &taskId,
                               const QSharedPointer<UploadPathPrefixPod> &prefix);

    /// False when there is no such upload. Uploads can't be resumed, so \a keepForResume has no effect.
    bool abortUpload(const QString &taskId, bool keepForResume = false);

Q_SIGNALS:
    void uploadProgress(const QString &taskId, qlonglong bytesSent, qlonglong bytesTotal);

private:
    FileUploadManager();
    ~FileUploadManager() override;

    const std::unique_ptr<WebProxy::RunningTasks> m_tasks;
};
