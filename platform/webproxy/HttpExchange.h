#pragma once

#include "platform/webproxy/HttpJob.h"

#include <QNetworkReply>
#include <QSaveFile>
#include <QTimer>

namespace WebProxy {

/// Takes one job from its request to its single end report. Lives on the network thread.
class HttpExchange : public QObject
{
    Q_OBJECT

public:
    HttpExchange(HttpJob job, QObject *parent);
    ~HttpExchange() override;

    const HttpJob &job() const { return m_job; }

    void start(QNetworkAccessManager &manager);
    void abort();

Q_SIGNALS:
    void ended();

private:
    void onProgress(qint64 done, qint64 total, bool isOfFile);
    void storeReceived();
    void onFinished();
    void end(QNetworkReply::NetworkError error, const QString &errorString, const QByteArray &body = {});
    void dropReply();

    const HttpJob m_job;
    QNetworkReply *m_reply = nullptr;
    std::unique_ptr<QSaveFile> m_target;
    QTimer m_silence;
    bool m_ended = false;
};

} // namespace WebProxy
