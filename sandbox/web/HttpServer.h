#pragma once

#include "sandbox/web/WebMessages.h"

#include <memory>

namespace Sandbox {

/// An HTTP server on a free loopback port that hands every request to one handler. Files are streamed both
/// ways.
class HttpServer
{
public:
    /// The bodies of PUT requests are spooled to \a spoolFolder.
    HttpServer(const QString &spoolFolder, WebHandler handler);
    /// Waits for the handlers that are running.
    ~HttpServer();
    Q_DISABLE_COPY_MOVE(HttpServer)

    QString baseUrl() const;

private:
    struct Private;
    const std::unique_ptr<Private> d;
};

} // namespace Sandbox
