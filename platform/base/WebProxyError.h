#pragma once

#include "platform/Export.h"

#include <QString>

namespace WebProxyError {

/// What to tell the user about a failed translation.
IXO_PLATFORM_EXPORT QString convertTranslateError(int networkError, int errorNo);

} // namespace WebProxyError
