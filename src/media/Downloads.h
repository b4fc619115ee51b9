#pragma once

#include "platform/base/VelistoFileType.h"
#include "platform/common/ChatMsg.h"
#include "platform/webproxy/FileTransferStatus.h"
#include "support/Namespaces.h"

#include <functional>

namespace IxoChatEngine {

class Transfers;

/// Downloads a message's shared file or image, and saves it to a cloud disk. Any thread.
///
/// Each returns the web proxy's result, 0 when the task was started; the end of the task is answered by
/// updateTransferStatus(). \a onStarted, when given, is called with the task id before the task can end.
class Downloads
{
public:
    using Started = std::function<void(const QString &taskId)>;

    explicit Downloads(Transfers &transfers);

    int fileDownload(const ChatMsgPtr &msg, VelistoFileType fileType, const QString &savePath,
                     QString *pTaskId, const Started &onStarted = {});
    /// -1 for an image whose id names no file.
    int imageDownload(const ChatMsgPtr &msg, QString *pTaskId, const Started &onStarted = {});
    /// Also saves shared homework and exams.
    int fileSaveToCloud(const ChatMsgPtr &msg, qlonglong folderId);
    int fileSaveToOrgCloud(const ChatMsgPtr &msg, qlonglong folderId, qlonglong sid);
    /// The exam service's own save, for exams of the older kind.
    int saveOldExam(const ChatMsgPtr &msg, qlonglong folderId);

    /// Where a download without a save path goes.
    static QString makeFileDownloadSavePath(const QString &fileName, VelistoFileType fileType);

private:
    /// Downloads the message's shared file to \a path.
    int startDownload(const ChatMsgPtr &msg, const QString &path, QString *pTaskId, const Started &onStarted);
    int start(const ChatMsgPtr &msg, FileTransferStatus inProgress,
              const std::function<int(QString &taskId)> &startTask, QString *pTaskId,
              const Started &onStarted);

    Transfers &m_transfers;
};

} // namespace IxoChatEngine
