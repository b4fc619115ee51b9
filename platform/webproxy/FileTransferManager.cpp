#include "platform/webproxy/FileTransferManager.h"

#include "platform/base/IxoBaseUtils.h"
#include "platform/base/ProcessWide.h"
#include "platform/webproxy/HttpJob.h"
#include "platform/webproxy/IxoNetworkUtil.h"
#include "platform/webproxy/RunningTasks.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QNetworkReply>
#include <QTime>

namespace {

const QLatin1String filePathKey("filePath");

QVariantMap fieldsOf(const QUrlQuery &query)
{
    QVariantMap fields;
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded))
        fields.insert(key, value);
    return fields;
}

IxoNetworkTaskPtr makeFormPost(const QUrl &url, const QVariantMap &fields)
{
    return IxoNetworkUtil::instance()->postUrlEncoded(url.toString(QUrl::FullyEncoded), fields);
}

FileTransferStatus endStatus(FileTransferStatus kind, int networkError, int errorNo)
{
    if (networkError == QNetworkReply::OperationCanceledError)
        return FileTransferStatusOp::cancelled(kind);
    const bool done = networkError == QNetworkReply::NoError && errorNo == IxoNetworkResult::successErrorNo;
    return done ? FileTransferStatusOp::complete(kind) : FileTransferStatusOp::failed(kind);
}

QString speedText(qint64 bytesPerSecond)
{
    return QLocale().formattedDataSize(bytesPerSecond, 1, QLocale::DataSizeTraditionalFormat)
           + QLatin1String("/s");
}

/// Empty while it can't be told.
QString remainingTimeText(qint64 bytesLeft, qint64 bytesPerSecond)
{
    constexpr qint64 secondsPerDay = 24 * 60 * 60;
    if (bytesLeft < 0 || bytesLeft >= bytesPerSecond * secondsPerDay)
        return {};
    return QTime(0, 0).addSecs(int(bytesLeft / bytesPerSecond)).toString(Qt::ISODate);
}

} // namespace

FileTransferManager::FileTransferManager() : m_tasks(std::make_unique<WebProxy::RunningTasks>())
{
    qRegisterMetaType<FileTransferStatus>();
}

FileTransferManager::~FileTransferManager() = default;

FileTransferManager *FileTransferManager::instance()
{
    static auto *const manager = IxoBase::processWide(new FileTransferManager);
    return manager;
}

int FileTransferManager::uploadFilePath(const QUrl &url, const QUrlQuery &query, QString &taskId,
                                        const FileTransferTrackPod & /*track*/)
{
    return startRequest(FileTransferStatus::Upload, url, fieldsOf(query), taskId);
}

int FileTransferManager::share(const QUrl &url, const QUrlQuery &query, QString &taskId)
{
    return startRequest(FileTransferStatus::Share, url, fieldsOf(query), taskId);
}

void FileTransferManager::batchShare(const QString &url, const QVariantMap &params, QString &taskId)
{
    taskId = IxoBaseUtils::createUuid();
    m_tasks->run(taskId, makeFormPost(QUrl(url), params), [this, taskId](const IxoNetworkResultPtr &result) {
        m_tasks->remove(taskId);
        Q_EMIT updateBatchShareStatus(taskId, result->getJsonObject(), result->qtNetworkError(),
                                      result->getErrorNo());
    });
}

int FileTransferManager::save(const QUrl &url, const QUrlQuery &query, QString &taskId)
{
    return startRequest(FileTransferStatus::Save, url, fieldsOf(query), taskId);
}

int FileTransferManager::saveToOrgCloud(const QString &url, const QVariantMap &params, QString &taskId)
{
    return startRequest(FileTransferStatus::Save, QUrl(url), params, taskId);
}

int FileTransferManager::download(const QUrl &url, const QUrlQuery &query, const QString &savePath,
                                  QString &taskId, const QString &fileServerUrl)
{
    if (!WebProxy::isHttpUrl(url))
        return InvalidUrl;
    if (savePath.isEmpty())
        return InvalidPath;

    taskId = IxoBaseUtils::createUuid();
    const auto onLocated = [this, taskId, savePath, fileServerUrl](const IxoNetworkResultPtr &result) {
        const QJsonObject file = result->getDataJsonObject();
        if (!result->succeeded() || result->getErrorNo() != IxoNetworkResult::successErrorNo)
            return finish(taskId, FileTransferStatus::Download, file, result->qtNetworkError(),
                          result->getErrorNo());

        Q_EMIT transferReady(taskId, file.value(QLatin1String("fileName")).toString());
        const QByteArray path = QUrl::toPercentEncoding(file.value(filePathKey).toString(), "/");
        fetchFile(taskId, IxoBaseUtils::urlSplicing(fileServerUrl, QString::fromLatin1(path)), savePath);
    };
    m_tasks->run(taskId, makeFormPost(url, fieldsOf(query)), onLocated);
    return Ok;
}

int FileTransferManager::closeTransfer(const QString &taskId)
{
    return m_tasks->cancel(taskId) ? Ok : UnknownTask;
}

int FileTransferManager::startRequest(FileTransferStatus kind, const QUrl &url, const QVariantMap &params,
                                      QString &taskId)
{
    if (!WebProxy::isHttpUrl(url))
        return InvalidUrl;

    taskId = IxoBaseUtils::createUuid();
    m_tasks->run(taskId, makeFormPost(url, params), [this, taskId, kind](const IxoNetworkResultPtr &result) {
        finish(taskId, kind, result->getDataJsonObject(), result->qtNetworkError(), result->getErrorNo());
    });
    return Ok;
}

void FileTransferManager::fetchFile(const QString &taskId, const QString &url, const QString &savePath)
{
    QElapsedTimer clock;
    clock.start();

    const auto request = IxoNetworkUtil::instance()->download(url, savePath);
    connect(request.get(), &IxoNetworkTask::sigProgress, [this, taskId, clock](qint64 done, qint64 total) {
        const qint64 rate = done * std::milli::den / std::max<qint64>(clock.elapsed(), 1);
        Q_EMIT updateProcess(taskId, speedText(rate), remainingTimeText(total - done, rate), done, total);
    });
    m_tasks->run(taskId, request, [this, taskId, savePath](const IxoNetworkResultPtr &result) {
        if (result->succeeded())
            finish(taskId, FileTransferStatus::Download, {{filePathKey, savePath}}, 0,
                   IxoNetworkResult::successErrorNo);
        else
            finish(taskId, FileTransferStatus::Download, {}, result->qtNetworkError(), 0);
    });
}

void FileTransferManager::finish(const QString &taskId, FileTransferStatus kind, const QJsonObject &jsonData,
                                 int networkError, int errorNo)
{
    m_tasks->remove(taskId);
    Q_EMIT updateStatus(taskId, endStatus(kind, networkError, errorNo), jsonData, networkError, errorNo);
}
