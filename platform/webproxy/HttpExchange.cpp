#include "platform/webproxy/HttpExchange.h"

#include "platform/Logging.h"

#include <QNetworkAccessManager>

namespace WebProxy {
namespace {

/// The socket is not read beyond this, so a slow disk can't make a download pile up in memory.
constexpr qint64 downloadBufferSize = 1024 * 1024;

} // namespace

HttpExchange::HttpExchange(HttpJob job, QObject *parent) : QObject(parent), m_job(std::move(job))
{
    m_silence.setSingleShot(true);
    m_silence.setInterval(m_job.timeout);
    connect(&m_silence, &QTimer::timeout, this,
            [this] { end(QNetworkReply::TimeoutError, tr("Request timed out")); });
}

HttpExchange::~HttpExchange()
{
    dropReply();
}

void HttpExchange::start(QNetworkAccessManager &manager)
{
    // The manager would as readily read a local file or a resource.
    const QUrl url(m_job.url);
    if (!isHttpUrl(url))
        return end(QNetworkReply::ProtocolUnknownError, tr("Not an HTTP address"));

    if (m_job.targetPath) {
        m_target = std::make_unique<QSaveFile>(*m_job.targetPath);
        if (!m_target->open(QIODevice::WriteOnly))
            return end(QNetworkReply::UnknownContentError, m_target->errorString());
    }

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_job.send(manager, request);
    if (!m_reply)
        return end(QNetworkReply::UnknownContentError, tr("The file can't be read"));

    if (m_target) {
        m_reply->setReadBufferSize(downloadBufferSize);
        connect(m_reply, &QIODevice::readyRead, this, &HttpExchange::storeReceived);
    }
    connect(m_reply, &QNetworkReply::uploadProgress, this,
            [this](qint64 done, qint64 total) { onProgress(done, total, m_job.movesFile && !m_target); });
    connect(m_reply, &QNetworkReply::downloadProgress, this,
            [this](qint64 done, qint64 total) { onProgress(done, total, m_target != nullptr); });
    connect(m_reply, &QNetworkReply::finished, this, &HttpExchange::onFinished);
    m_silence.start();
}

void HttpExchange::abort()
{
    end(QNetworkReply::OperationCanceledError, tr("Request cancelled"));
}

void HttpExchange::onProgress(qint64 done, qint64 total, bool isOfFile)
{
    m_silence.start();
    if (isOfFile && done > 0)
        m_job.onProgress(done, total);
}

void HttpExchange::storeReceived()
{
    m_silence.start();
    if (m_target->write(m_reply->readAll()) < 0)
        end(QNetworkReply::UnknownContentError, m_target->errorString());
}

void HttpExchange::onFinished()
{
    const QByteArray body = m_reply->isOpen() ? m_reply->readAll() : QByteArray();
    if (m_reply->error() != QNetworkReply::NoError)
        return end(m_reply->error(), m_reply->errorString(), body);
    if (!m_target)
        return end(QNetworkReply::NoError, {}, body);

    if (m_target->write(body) < 0 || !m_target->commit())
        return end(QNetworkReply::UnknownContentError, m_target->errorString());
    end(QNetworkReply::NoError, {});
}

void HttpExchange::end(QNetworkReply::NetworkError error, const QString &errorString, const QByteArray &body)
{
    if (std::exchange(m_ended, true))
        return;

    // Without the query, which may hold a signature.
    if (error != QNetworkReply::NoError)
        qCInfo(lcWebProxy) << "request failed:" << QUrl(m_job.url).toDisplayString(QUrl::RemoveQuery)
                           << error;

    m_silence.stop();
    dropReply();
    m_target.reset();
    m_job.onEnd(std::make_shared<IxoNetworkResult>(m_job.url, error, errorString, body));
    Q_EMIT ended();
}

void HttpExchange::dropReply()
{
    if (QNetworkReply *reply = std::exchange(m_reply, nullptr)) {
        reply->disconnect(this);
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }
}

} // namespace WebProxy
