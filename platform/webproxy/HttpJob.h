#pragma once

#include "platform/webproxy/IxoNetworkResult.h"

#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace WebProxy {

inline bool isHttpUrl(const QUrl &url)
{
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

/// All that the network thread needs to know of a request. Its functions are called on that thread.
struct HttpJob
{
    QString url;
    /// Returns null when the file to send can't be opened.
    std::function<QNetworkReply *(QNetworkAccessManager &, QNetworkRequest)> send;
    bool movesFile = false;
    /// Where a download puts the reply.
    std::optional<QString> targetPath;
    std::chrono::milliseconds timeout{};

    /// Names the job to NetworkThread::abort().
    const void *owner = nullptr;
    std::function<void(qint64 done, qint64 total)> onProgress;
    std::function<void(const IxoNetworkResultPtr &)> onEnd;
};

} // namespace WebProxy
