#pragma once

#include "platform/Export.h"

#include <QString>

#include <functional>

namespace IxoNetworkRequestUtil {

/// The error number with which the translation service reports success.
inline constexpr int translateSuccess = 52000;

using TranslateCallback =
    std::function<void(const QString &dest, int networkError, int errorNo, const QString &errorString)>;

/// Calls \a callback once, on the network thread, where it must not block. A receiver that may end first
/// hands in a callback that posts to its own thread, and that it disarms when it ends.
IXO_PLATFORM_EXPORT void requestTranslate(const QString &text, const QString &from, const QString &to,
                                          TranslateCallback callback);

} // namespace IxoNetworkRequestUtil
