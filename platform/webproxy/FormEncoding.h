#pragma once

#include <QMap>
#include <QUrl>
#include <QVariant>

namespace WebProxy {

/// A form body or address query, in key order. Unlike QUrlQuery it also escapes "+", which a server reads as
/// a space.
template <typename Value>
QByteArray encodeForm(const QMap<QString, Value> &fields)
{
    QByteArrayList pairs;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        pairs += QUrl::toPercentEncoding(it.key()) + '='
                 + QUrl::toPercentEncoding(QVariant(it.value()).toString());
    return pairs.join('&');
}

} // namespace WebProxy
