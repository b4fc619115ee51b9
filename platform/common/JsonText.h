#pragma once

#include "platform/Export.h"

#include <QJsonObject>
#include <QVariant>

/// JSON objects kept as text, as a message's content and extra are. Integers too large for a double are held
/// as decimal text, so that 64-bit ids survive; QVariant converts either form.
namespace IxoEngine::JsonText {

/// Empty when \a text is no JSON object.
IXO_PLATFORM_EXPORT QJsonObject parse(const QString &text);
IXO_PLATFORM_EXPORT QString serialize(const QJsonObject &object);

IXO_PLATFORM_EXPORT QVariant value(const QString &text, const QString &key, const QVariant &fallback = {});
IXO_PLATFORM_EXPORT QString with(const QString &text, const QString &key, const QVariant &value);
IXO_PLATFORM_EXPORT QString without(const QString &text, const QString &key);
/// The keys of both; where they share one, \a winner's value.
IXO_PLATFORM_EXPORT QString merged(const QString &text, const QString &winner);

} // namespace IxoEngine::JsonText
