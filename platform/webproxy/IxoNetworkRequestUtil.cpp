#include "platform/webproxy/IxoNetworkRequestUtil.h"

#include "platform/webproxy/IxoNetworkUtil.h"

void IxoNetworkRequestUtil::requestTranslate(const QPointer<QObject> &context, const QString &text,
                                             const QString &from, const QString &to,
                                             TranslateCallback callback)
{
    const IxoNetworkUtil::RequestParams params{
        {QStringLiteral("text"), text}, {QStringLiteral("from"), from}, {QStringLiteral("to"), to}};
    IxoNetworkUtil::instance()
        ->post(IxoNetworkUtil::buildApiUrl(QStringLiteral("translate"), QString()), params)
        ->run(context, [callback = std::move(callback)](const IxoNetworkResultPtr &result) {
            callback(result->getDataJsonObject().value(QLatin1String("text")).toString(),
                     result->qtNetworkError(), result->getErrorNo(), result->getErrorInfoError());
        });
}
