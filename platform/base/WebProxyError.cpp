/*
 * Words a translation failure for the user; a nonzero network error takes precedence, and errorNo
 * is then ignored.
 */
#include "platform/base/WebProxyError.h"

#include <QCoreApplication>

QString WebProxyError::convertTranslateError(int networkError, int errorNo)
{
    if (networkError != 0)
        return QCoreApplication::translate("WebProxyError", "Network error (%1)").arg(networkError);
    return QCoreApplication::translate("WebProxyError", "Translation failed (%1)").arg(errorNo);
}
