#pragma once

#include "platform/Export.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace IxoNetworkRequestUtil {

/// The error number with which the translation service reports success.
inline constexpr int translateSuccess = 52000;

using TranslateCallback =
    std::function<void(const QString &dest, int networkError, int errorNo, const QString &errorString)>;

/// Calls \a callback once, on the thread of \a context, and not at all once that is gone, even when it goes
/// on another thread while the answer is on its way.
IXO_PLATFORM_EXPORT void requestTranslate(const QPointer<QObject> &context, const QString &text,
                                          const QString &from, const QString &to, TranslateCallback callback);

} // namespace IxoNetworkRequestUtil
