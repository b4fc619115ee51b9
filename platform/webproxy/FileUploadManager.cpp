#include "platform/webproxy/FileUploadManager.h"

#include "platform/base/IxoBaseUtils.h"
#include "platform/base/IxoTime.h"
#include "platform/base/ProcessWide.h"
#include "platform/core/CoreEngine.h"
#include "platform/webproxy/FormEncoding.h"
#include "platform/webproxy/IxoNetworkConfig.h"
#include "platform/webproxy/IxoNetworkUtil.h"
#include "platform/webproxy/RunningTasks.h"

#include <QFileInfo>
#include <QNetworkReply>

namespace {

QString signedObjectUrl(const QString &objectPath, TokenFlag tokenFlag)
{
    QMap<QString, QString> params{
        {QStringLiteral("UID"), QString::number(IxoEngine::CoreEngine::instance()->getCurrentUid())},
        {QStringLiteral("timeStamp"), QString::number(IxoTime::getSecsSinceEpoch())},
        {QStringLiteral("tokenFlag"), QString::number(int(tokenFlag))},
        {QStringLiteral("filePath"), objectPath}};
    params.insert(QStringLiteral("sign"), IxoNetworkConfig::getSignKey(params));
    return IxoBaseUtils::urlSplicing(IxoNetworkConfig::objectStorageUrl(),
                                     QString::fromLatin1("storage/upload?" + WebProxy::encodeForm(params)));
}

UploadState uploadStateOf(const IxoNetworkResult &result)
{
    if (result.qtNetworkError() == QNetworkReply::OperationCanceledError)
        return UploadState::Aborted;
    const bool stored = result.succeeded() && result.getErrorNo() == IxoNetworkResult::successErrorNo;
    return stored ? UploadState::Complete : UploadState::Failed;
}

} // namespace

FileUploadManager::FileUploadManager() : m_tasks(std::make_unique<WebProxy::RunningTasks>()) {}

FileUploadManager::~FileUploadManager() = default;

FileUploadManager *FileUploadManager::instance()
{
    static auto *const manager = IxoBase::processWide(new FileUploadManager);
    return manager;
}

bool FileUploadManager::requestUploadChatFile(const QString &path, Callback callback, QString &taskId,
                                              const QSharedPointer<UploadPathPrefixPod> &prefix)
{
    taskId = IxoBaseUtils::createUuid();
    const QFileInfo file(path);
    const bool accepted = file.isFile() && file.isReadable() && prefix;
    // A refused upload runs all the same, with nothing to send, so that it ends as failed on the road and as
    // late as any other.
    const QString prefixCode = prefix ? prefix->prefixCode : QString();
    const TokenFlag tokenFlag = prefix ? prefix->tokenFlag : TokenFlag::ChatFile;
    const QString objectPath = QStringLiteral("upload/%1/%2/%3").arg(prefixCode, taskId, file.fileName());
    const auto request = IxoNetworkUtil::instance()->upload(signedObjectUrl(objectPath, tokenFlag),
                                                            accepted ? path : QString());
    connect(request.get(), &IxoNetworkTask::sigProgress,
            [this, taskId](qint64 sent, qint64 total) { Q_EMIT uploadProgress(taskId, sent, total); });

    const auto onEnd = [this, taskId, objectPath, size = file.size(),
                        callback = std::move(callback)](const IxoNetworkResultPtr &result) {
        m_tasks->remove(taskId);
        const UploadState state = uploadStateOf(*result);
        callback(taskId, state, state == UploadState::Complete ? objectPath : QString(), size);
    };
    m_tasks->run(taskId, request, onEnd);
    return accepted;
}

bool FileUploadManager::abortUpload(const QString &taskId, bool /*keepForResume*/)
{
    return m_tasks->cancel(taskId);
}
