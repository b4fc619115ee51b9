#pragma once

#include "sandbox/web/CloudDisk.h"
#include "sandbox/web/WebMessages.h"
#include "sandbox/web/WebPaths.h"

#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <optional>
#include <vector>

namespace Sandbox {

class HttpServer;

/// The client's web services on a loopback port: see WebPath for what it answers; anything else is a 404
/// until it is given a handler. Creating it points the platform's addresses and signing key at it. Safe from
/// any thread.
class WebService
{
public:
    WebService();
    ~WebService();
    Q_DISABLE_COPY_MOVE(WebService)

    QString baseUrl() const;
    QString fileServerUrl() const;
    CloudDisk &disk() { return m_disk; }

    /// What the service makes of \a text in language \a to.
    static QString translation(const QString &text, const QString &to);

    void setHandler(const QString &path, WebHandler handler);
    /// Always answers with \a data in the envelope.
    void setReply(const QString &path, const QJsonValue &data, int errorNo = WebResponse::successErrorNo);

    /// Answers with an envelope that holds \a errorNo.
    void refuse(const QString &path, int errorNo = WebResponse::refusedErrorNo);
    /// Answers with an HTTP error, which callers see as a network error.
    void fail(const QString &path, int httpStatus = 500);
    void delay(const QString &path, std::chrono::milliseconds time);
    /// Records requests but keeps them waiting until restore().
    void staySilent(const QString &path);
    /// Ends the four above.
    void restore(const QString &path);

    /// In the order of their arrival; all of them for the empty path.
    std::vector<WebRequest> requests(const QString &path = {}) const;

private:
    struct Fault
    {
        std::optional<WebResponse> response;
        std::chrono::milliseconds delay{};
        bool silent = false;
    };

    void addCloudRoutes();
    void addChatRoutes();
    WebResponse serve(WebRequest request);

    QTemporaryDir m_folder;
    CloudDisk m_disk;

    mutable std::mutex m_mutex;
    std::condition_variable m_faultsChanged;
    QHash<QString, WebHandler> m_handlers;
    QHash<QString, Fault> m_faults;
    std::vector<WebRequest> m_requests;
    bool m_stopping = false;

    std::unique_ptr<HttpServer> m_server;
};

} // namespace Sandbox
