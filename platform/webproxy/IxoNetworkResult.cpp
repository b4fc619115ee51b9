#include "platform/webproxy/IxoNetworkResult.h"

#include <QJsonDocument>

namespace {

QJsonValue errorInfoValue(const QJsonObject &reply, QLatin1String key)
{
    return reply.value(QLatin1String("error_info")).toObject().value(key);
}

} // namespace

IxoNetworkResult::IxoNetworkResult(QString url, int networkError, QString errorString, QByteArray body)
    : m_url(std::move(url)),
      m_networkError(networkError),
      m_errorString(std::move(errorString)),
      m_body(std::move(body)),
      m_json(QJsonDocument::fromJson(m_body).object())
{
}

QJsonObject IxoNetworkResult::getDataJsonObject() const
{
    return m_json.value(QLatin1String("data")).toObject();
}

int IxoNetworkResult::getErrorNo() const
{
    return errorInfoValue(m_json, QLatin1String("errno")).toInt();
}

QString IxoNetworkResult::getErrorInfoError() const
{
    return errorInfoValue(m_json, QLatin1String("error")).toString(m_errorString);
}
