#include "platform/webproxy/IxoNetworkUtil.h"

#include "platform/base/IxoBaseUtils.h"
#include "platform/webproxy/FormEncoding.h"
#include "platform/webproxy/HttpJob.h"
#include "platform/webproxy/IxoNetworkConfig.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>

using WebProxy::encodeForm;
using WebProxy::HttpJob;

namespace {

IxoNetworkTaskPtr makeTask(HttpJob job)
{
    return std::make_shared<IxoNetworkTask>(std::move(job));
}

QNetworkReply *sendGet(QNetworkAccessManager &manager, const QNetworkRequest &request)
{
    return manager.get(request);
}

IxoNetworkTaskPtr makePost(const QString &url, const QByteArray &contentType, const QByteArray &body)
{
    const auto send = [contentType, body](QNetworkAccessManager &manager, QNetworkRequest request) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        return manager.post(request, body);
    };
    return makeTask({.url = url, .send = send});
}

} // namespace

IxoNetworkUtil *IxoNetworkUtil::instance()
{
    static IxoNetworkUtil util;
    return &util;
}

QString IxoNetworkUtil::buildApiUrl(const QString &path, const QString &baseUrl)
{
    return IxoBaseUtils::urlSplicing(baseUrl.isEmpty() ? IxoNetworkConfig::apiBaseUrl() : baseUrl, path);
}

IxoNetworkTaskPtr IxoNetworkUtil::get(const QString &url, const RequestParams &params) const
{
    if (params.isEmpty())
        return makeTask({.url = url, .send = sendGet});

    const QChar separator = url.contains(u'?') ? u'&' : u'?';
    return makeTask({.url = url + separator + QString::fromLatin1(encodeForm(params)), .send = sendGet});
}

IxoNetworkTaskPtr IxoNetworkUtil::post(const QString &url, const RequestParams &params) const
{
    return makePost(url, "application/json",
                    QJsonDocument(QJsonObject::fromVariantMap(params)).toJson(QJsonDocument::Compact));
}

IxoNetworkTaskPtr IxoNetworkUtil::postUrlEncoded(const QString &url, const RequestParams &params) const
{
    return makePost(url, "application/x-www-form-urlencoded", encodeForm(params));
}

IxoNetworkTaskPtr IxoNetworkUtil::postMultiPart(const QString &url, const RequestParams &params) const
{
    const auto send = [params](QNetworkAccessManager &manager, const QNetworkRequest &request) {
        auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (auto it = params.cbegin(); it != params.cend(); ++it) {
            QHttpPart field;
            field.setRawHeader("Content-Disposition",
                               "form-data; name=\"" + QUrl::toPercentEncoding(it.key()) + '"');
            field.setBody(it.value().toString().toUtf8());
            form->append(field);
        }
        QNetworkReply *reply = manager.post(request, form);
        form->setParent(reply);
        return reply;
    };
    return makeTask({.url = url, .send = send});
}

IxoNetworkTaskPtr IxoNetworkUtil::download(const QString &url, const QString &targetPath) const
{
    return makeTask({.url = url, .send = sendGet, .movesFile = true, .targetPath = targetPath});
}

IxoNetworkTaskPtr IxoNetworkUtil::upload(const QString &url, const QString &sourcePath) const
{
    const auto send = [sourcePath](QNetworkAccessManager &manager,
                                   QNetworkRequest request) -> QNetworkReply * {
        auto file = std::make_unique<QFile>(sourcePath);
        if (sourcePath.isEmpty() || !file->open(QIODevice::ReadOnly))
            return nullptr;

        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
        QNetworkReply *reply = manager.put(request, file.get());
        file.release()->setParent(reply);
        return reply;
    };
    return makeTask({.url = url, .send = send, .movesFile = true});
}
