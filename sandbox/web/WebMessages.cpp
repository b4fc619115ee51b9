#include "sandbox/web/WebMessages.h"

#include <QJsonDocument>

namespace Sandbox {

WebResponse WebResponse::envelope(const QJsonValue &data, int errorNo, const QString &error)
{
    const QJsonObject errorInfo{{QStringLiteral("errno"), errorNo}, {QStringLiteral("error"), error}};
    const QJsonObject reply{{QStringLiteral("error_info"), errorInfo}, {QStringLiteral("data"), data}};
    return {.body = QJsonDocument(reply).toJson(QJsonDocument::Compact)};
}

WebResponse WebResponse::refusal(int errorNo, const QString &error)
{
    return envelope(QJsonObject(), errorNo, error);
}

} // namespace Sandbox
