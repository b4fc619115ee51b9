#pragma once

#include <QJsonObject>
#include <QMap>

#include <functional>

namespace Sandbox {

struct WebRequest
{
    QString value(const QString &key) const { return params.value(key); }
    quint64 number(const QString &key) const { return params.value(key).toULongLong(); }

    QString method;
    /// Without the leading slash and the query, but with an "action": "api/exam.api.php?action=saveShare".
    QString path;
    QString contentType;
    /// The query, and the fields of a form, multipart or JSON body.
    QMap<QString, QString> params;
    QByteArray body;
    /// The body of a PUT is in this file instead, for as long as the handler runs.
    QString bodyFile;
};

struct WebResponse
{
    static constexpr int successErrorNo = 1;
    static constexpr int refusedErrorNo = 400;
    static constexpr int badSignatureErrorNo = 401;
    static constexpr int notFoundStatus = 404;

    /// The services' envelope around \a data.
    static WebResponse envelope(const QJsonValue &data = QJsonObject(), int errorNo = successErrorNo,
                                const QString &error = {});
    static WebResponse refusal(int errorNo, const QString &error);

    int status = 200;
    QByteArray body;
    /// A file to stream in place of the body.
    QString bodyFile;
};

/// Runs on one of the service's threads, possibly on several at once.
using WebHandler = std::function<WebResponse(const WebRequest &)>;

} // namespace Sandbox
