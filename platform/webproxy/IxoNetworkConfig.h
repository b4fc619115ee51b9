#pragma once

#include "platform/Export.h"

#include <QMap>
#include <QString>

#include <chrono>

/// What the web proxy takes from IxoSettings, and request signing.
namespace IxoNetworkConfig {

inline const QLatin1String signingKeySetting("WebProxy/signingKey");
/// The default of both addresses is the core engine's web base address.
inline const QLatin1String apiBaseUrlSetting("WebProxy/apiBaseUrl");
inline const QLatin1String objectStorageUrlSetting("WebProxy/objectStorageUrl");
/// In milliseconds: how long a request may go without any progress.
inline const QLatin1String timeoutSetting("WebProxy/timeout");

IXO_PLATFORM_EXPORT QString apiBaseUrl();
IXO_PLATFORM_EXPORT QString objectStorageUrl();
IXO_PLATFORM_EXPORT std::chrono::milliseconds timeout();

/// HMAC-SHA256, in hex, of the parameters as a form body in key order.
IXO_PLATFORM_EXPORT QString getSignKey(const QMap<QString, QString> &params);
/// The signature of "UID" and "timeStamp" alone.
IXO_PLATFORM_EXPORT QString getSignKey(quint64 uid, qint64 time);

} // namespace IxoNetworkConfig
