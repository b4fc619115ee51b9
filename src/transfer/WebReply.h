#pragma once

#include <QJsonObject>
#include <QString>

class IxoNetworkResult;

namespace IxoChatEngine {

/// The envelope that the web services answer with.
struct WebReply
{
    static constexpr int noReply = -1;
    /// The "errno" with which the services say that all is well.
    static constexpr int success = 1;

    static WebReply of(const IxoNetworkResult &result);

    bool ok() const;
    /// The line that is logged for a reply that is not ok().
    QString failureLine() const;

    int networkError = 0;
    int errorNo = noReply;
    QString errorString;
    QJsonObject data;
};

} // namespace IxoChatEngine
