#include "transfer/Translation.h"

#include "platform/base/WebProxyError.h"

namespace IxoChatEngine {

namespace {

/// The error number with which the translation service says that all is well.
constexpr int translatedErrorNo = 52000;

} // namespace

TranslationOutcome translationOutcome(const QString &dest, int networkError, int errorNo)
{
    if (networkError == 0 && errorNo == translatedErrorNo)
        return {true, dest};
    return {false, WebProxyError::convertTranslateError(networkError, errorNo)};
}

} // namespace IxoChatEngine
