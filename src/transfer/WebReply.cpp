/*
 * Turns a network result into the envelope and judges whether it succeeded.
 */
#include "transfer/WebReply.h"

#include "platform/webproxy/IxoNetworkResult.h"

namespace IxoChatEngine {

WebReply WebReply::of(const IxoNetworkResult &result)
{
    // errorNo stays at noReply and data stays empty, so a failed request can't pass for an answer.
    if (!result.succeeded())
        return {.networkError = result.qtNetworkError(), .errorString = result.getErrorInfoError()};
    return {.errorNo = result.getErrorNo(),
            .errorString = result.getErrorInfoError(),
            .data = result.getDataJsonObject()};
}

bool WebReply::ok() const
{
    return networkError == 0 && errorNo == success;
}

QString WebReply::failureLine() const
{
    return QStringLiteral("networkError=%1, errorNo=%2, errorString=%3")
        .arg(QString::number(networkError), QString::number(errorNo), errorString);
}

} // namespace IxoChatEngine
