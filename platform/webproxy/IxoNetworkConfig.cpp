#include "platform/webproxy/IxoNetworkConfig.h"

#include "platform/base/IxoSettings.h"
#include "platform/core/CoreEngine.h"
#include "platform/webproxy/FormEncoding.h"

#include <QMessageAuthenticationCode>

namespace IxoNetworkConfig {
namespace {

constexpr int defaultTimeoutMsecs = 30000;

QString addressSetting(QLatin1String key)
{
    return IxoSettings::instance()
        ->getSetting(key, IxoEngine::CoreEngine::instance()->getWebBaseUrl())
        .toString();
}

} // namespace

QString apiBaseUrl()
{
    return addressSetting(apiBaseUrlSetting);
}

QString objectStorageUrl()
{
    return addressSetting(objectStorageUrlSetting);
}

std::chrono::milliseconds timeout()
{
    return std::chrono::milliseconds(
        IxoSettings::instance()->getSetting(timeoutSetting, defaultTimeoutMsecs).toInt());
}

QString getSignKey(const QMap<QString, QString> &params)
{
    const QByteArray key = IxoSettings::instance()->getSetting(signingKeySetting).toByteArray();
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(WebProxy::encodeForm(params), key, QCryptographicHash::Sha256)
            .toHex());
}

QString getSignKey(quint64 uid, qint64 time)
{
    return getSignKey({{QStringLiteral("UID"), QString::number(uid)},
                       {QStringLiteral("timeStamp"), QString::number(time)}});
}

} // namespace IxoNetworkConfig
