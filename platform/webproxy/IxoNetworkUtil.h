#pragma once

#include "platform/Export.h"
#include "platform/webproxy/IxoNetworkTask.h"

#include <QVariantMap>

/// Makes HTTP tasks, on any thread. Nothing is sent until the task is run.
class IXO_PLATFORM_EXPORT IxoNetworkUtil
{
public:
    using RequestParams = QVariantMap;

    static IxoNetworkUtil *instance();

    /// The address of \a path below \a baseUrl, or below the API base when that is empty.
    static QString buildApiUrl(const QString &path, const QString &baseUrl = {});

    /// The parameters are added to the address.
    IxoNetworkTaskPtr get(const QString &url, const RequestParams &params = {}) const;
    /// The parameters are the JSON body.
    IxoNetworkTaskPtr post(const QString &url, const RequestParams &params) const;
    IxoNetworkTaskPtr postUrlEncoded(const QString &url, const RequestParams &params) const;
    IxoNetworkTaskPtr postMultiPart(const QString &url, const RequestParams &params) const;

    /// Streams into a temporary file, which takes the place of \a targetPath once it is whole.
    IxoNetworkTaskPtr download(const QString &url, const QString &targetPath) const;
    /// Streams the file as the body of a PUT.
    IxoNetworkTaskPtr upload(const QString &url, const QString &sourcePath) const;

private:
    IxoNetworkUtil() = default;
};
