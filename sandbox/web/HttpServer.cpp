#include "sandbox/web/HttpServer.h"

#include <QJsonDocument>
#include <QTemporaryFile>
#include <QVariant>

#include <httplib.h>

#include <atomic>
#include <thread>

namespace Sandbox {
namespace {

constexpr char loopback[] = "127.0.0.1";
constexpr int internalErrorStatus = 500;
constexpr qint64 chunkSize = 256 * 1024;
constexpr std::chrono::seconds socketPatience(60);

WebRequest toWebRequest(const httplib::Request &from)
{
    WebRequest request{.method = QString::fromStdString(from.method),
                       .path = QString::fromStdString(from.path).mid(1),
                       .contentType = QString::fromStdString(from.get_header_value("Content-Type")),
                       .body = QByteArray::fromStdString(from.body)};
    for (const auto &[key, value] : from.params)
        request.params.insert(QString::fromStdString(key), QString::fromStdString(value));
    for (const auto &[key, field] : from.files)
        request.params.insert(QString::fromStdString(key), QString::fromStdString(field.content));

    const QJsonObject json = QJsonDocument::fromJson(request.body).object();
    for (auto it = json.begin(); it != json.end(); ++it)
        request.params.insert(it.key(), it.value().toVariant().toString());

    if (const QString action = request.params.take(QStringLiteral("action")); !action.isEmpty())
        request.path += QLatin1String("?action=") + action;
    return request;
}

} // namespace

struct HttpServer::Private
{
    void receiveFile(const httplib::Request &from, httplib::Response &to,
                     const httplib::ContentReader &read) const;
    void answer(const WebRequest &request, httplib::Response &to) const;

    QString spoolFolder;
    WebHandler handler;
    std::atomic_bool stopping = false;
    httplib::Server server;
    int port = 0;
    std::thread listener;
};

void HttpServer::Private::receiveFile(const httplib::Request &from, httplib::Response &to,
                                      const httplib::ContentReader &read) const
{
    QTemporaryFile spool(spoolFolder + QLatin1String("/spool"));
    const auto store = [&](const char *data, size_t size) {
        return !stopping && spool.write(data, qint64(size)) >= 0;
    };
    if (!spool.open() || !read(store)) {
        to.status = internalErrorStatus;
        return;
    }

    WebRequest request = toWebRequest(from);
    request.bodyFile = spool.fileName();
    spool.close();
    answer(request, to);
}

void HttpServer::Private::answer(const WebRequest &request, httplib::Response &to) const
{
    const WebResponse response = handler(request);
    to.status = response.status;

    const auto file = std::make_shared<QFile>(response.bodyFile);
    if (response.bodyFile.isEmpty() || !file->open(QIODevice::ReadOnly) || file->size() == 0)
        return to.set_content(response.body.toStdString(), "application/octet-stream");

    const auto sendChunk = [this, file](size_t offset, size_t length, httplib::DataSink &sink) {
        file->seek(qint64(offset));
        const QByteArray chunk = file->read(std::min(qint64(length), chunkSize));
        return !stopping && !chunk.isEmpty() && sink.write(chunk.constData(), size_t(chunk.size()));
    };
    to.set_content_provider(size_t(file->size()), "application/octet-stream", sendChunk);
}

HttpServer::HttpServer(const QString &spoolFolder, WebHandler handler) : d(std::make_unique<Private>())
{
    d->spoolFolder = spoolFolder;
    d->handler = std::move(handler);

    const auto serve = [this](const httplib::Request &from, httplib::Response &to) {
        d->answer(toWebRequest(from), to);
    };
    d->server.Get(".*", serve).Post(".*", serve);
    d->server.Put(".*", [this](const httplib::Request &from, httplib::Response &to,
                               const httplib::ContentReader &read) { d->receiveFile(from, to, read); });

    // An idle connection would keep the destructor waiting for seconds.
    d->server.set_keep_alive_max_count(1);
    d->server.set_tcp_nodelay(true).set_read_timeout(socketPatience).set_write_timeout(socketPatience);
    // The default lets several servers share one port.
    d->server.set_socket_options([](socket_t) {});

    d->port = d->server.bind_to_any_port(loopback);
    if (d->port < 0)
        qFatal("The sandbox can't listen on %s", loopback);
    d->listener = std::thread([this] { d->server.listen_after_bind(); });
}

HttpServer::~HttpServer()
{
    d->stopping = true;
    // stop() has no effect before the listener runs.
    while (!d->server.is_running())
        std::this_thread::yield();
    d->server.stop();
    d->listener.join();
}

QString HttpServer::baseUrl() const
{
    return QStringLiteral("http://%1:%2").arg(QLatin1String(loopback)).arg(d->port);
}

} // namespace Sandbox
