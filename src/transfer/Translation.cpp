#include "transfer/Translation.h"

#include "platform/base/WebProxyError.h"
#include "platform/webproxy/IxoNetworkRequestUtil.h"

namespace IxoChatEngine {

TranslationOutcome translationOutcome(const QString &dest, int networkError, int errorNo)
{
    if (networkError == 0 && errorNo == IxoNetworkRequestUtil::translateSuccess)
        return {true, dest};
    return {false, WebProxyError::convertTranslateError(networkError, errorNo)};
}

} // namespace IxoChatEngine
