#include "sandbox/web/WebService.h"

#include "platform/base/IxoBaseUtils.h"
#include "platform/base/IxoSettings.h"
#include "platform/core/CoreEngine.h"
#include "platform/webproxy/IxoNetworkConfig.h"
#include "platform/webproxy/IxoNetworkRequestUtil.h"
#include "sandbox/web/HttpServer.h"

#include <QJsonArray>

namespace Sandbox {
namespace {

constexpr int unavailableStatus = 503;

bool hasValidSign(const WebRequest &request)
{
    QMap<QString, QString> params = request.params;
    const QString sign = params.take(QStringLiteral("sign"));
    for (const QString &key : params.take(QStringLiteral("ignoreSign")).split(u','))
        params.remove(key);
    return sign == IxoNetworkConfig::getSignKey(params);
}

bool hasValidSignKey(const WebRequest &request)
{
    return request.value(QStringLiteral("signKey"))
           == IxoNetworkConfig::getSignKey(request.number(QStringLiteral("UID")),
                                           request.value(QStringLiteral("timeStamp")).toLongLong());
}

WebHandler checkedBy(bool (*isSigned)(const WebRequest &), WebHandler handler)
{
    return [isSigned, handler = std::move(handler)](const WebRequest &request) {
        return isSigned(request)
                   ? handler(request)
                   : WebResponse::refusal(WebResponse::badSignatureErrorNo, QStringLiteral("bad signature"));
    };
}

} // namespace

WebService::WebService() : m_disk(m_folder.path())
{
    addCloudRoutes();
    addChatRoutes();
    m_server = std::make_unique<HttpServer>(m_folder.path(),
                                            [this](const WebRequest &request) { return serve(request); });

    IxoEngine::CoreEngine::instance()->setWebBaseUrl(baseUrl());
    IxoEngine::CoreEngine::instance()->setFileServerUrl(fileServerUrl());
    IxoSettings::instance()->setSetting(IxoNetworkConfig::apiBaseUrlSetting, baseUrl());
    IxoSettings::instance()->setSetting(IxoNetworkConfig::objectStorageUrlSetting, baseUrl());
    IxoSettings::instance()->setSetting(IxoNetworkConfig::signingKeySetting, IxoBaseUtils::createUuid());
}

WebService::~WebService()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_faultsChanged.notify_all();
    m_server.reset();
}

QString WebService::baseUrl() const
{
    return m_server->baseUrl();
}

QString WebService::fileServerUrl() const
{
    return IxoBaseUtils::urlSplicing(baseUrl(), WebPath::files);
}

QString WebService::translation(const QString &text, const QString &to)
{
    return QStringLiteral("[%1] %2").arg(to, text);
}

void WebService::setHandler(const QString &path, WebHandler handler)
{
    const std::lock_guard lock(m_mutex);
    m_handlers.insert(path, std::move(handler));
}

void WebService::setReply(const QString &path, const QJsonValue &data, int errorNo)
{
    setHandler(path,
               [response = WebResponse::envelope(data, errorNo)](const WebRequest &) { return response; });
}

void WebService::refuse(const QString &path, int errorNo)
{
    const std::lock_guard lock(m_mutex);
    m_faults[path].response = WebResponse::refusal(errorNo, QStringLiteral("refused"));
}

void WebService::fail(const QString &path, int httpStatus)
{
    const std::lock_guard lock(m_mutex);
    m_faults[path].response = WebResponse{.status = httpStatus};
}

void WebService::delay(const QString &path, std::chrono::milliseconds time)
{
    const std::lock_guard lock(m_mutex);
    m_faults[path].delay = time;
}

void WebService::staySilent(const QString &path)
{
    const std::lock_guard lock(m_mutex);
    m_faults[path].silent = true;
}

void WebService::restore(const QString &path)
{
    const std::lock_guard lock(m_mutex);
    m_faults.remove(path);
    m_faultsChanged.notify_all();
}

std::vector<WebRequest> WebService::requests(const QString &path) const
{
    const std::lock_guard lock(m_mutex);
    std::vector<WebRequest> found;
    std::copy_if(m_requests.begin(), m_requests.end(), std::back_inserter(found),
                 [&](const WebRequest &request) { return path.isEmpty() || request.path == path; });
    return found;
}

void WebService::addCloudRoutes()
{
    const auto onDisk = [this](auto operation) -> WebHandler { return std::bind_front(operation, &m_disk); };
    const auto shareBy = [this](const char *idKey) -> WebHandler {
        return [this, idKey](const WebRequest &request) {
            return WebResponse::envelope(m_disk.share(request, request.number(QLatin1String(idKey))));
        };
    };

    setHandler(WebPath::files, onDisk(&CloudDisk::fetchObject));
    setHandler(WebPath::objectUpload, checkedBy(hasValidSign, onDisk(&CloudDisk::storeObject)));
    setHandler(WebPath::imUploadFile, checkedBy(hasValidSign, onDisk(&CloudDisk::registerObject)));
    setHandler(WebPath::downloadSharedFile, checkedBy(hasValidSign, onDisk(&CloudDisk::locateShare)));

    setHandler(WebPath::imShareFile, checkedBy(hasValidSign, shareBy("imFileId")));
    setHandler(WebPath::shareFile, checkedBy(hasValidSign, shareBy("fileId")));
    setHandler(WebPath::shareCourseFile, checkedBy(hasValidSign, shareBy("courseFileId")));
    setHandler(WebPath::shareHomework, checkedBy(hasValidSignKey, shareBy("user_template_id")));
    setHandler(WebPath::shareExam, checkedBy(hasValidSignKey, shareBy("resourceId")));
    setHandler(WebPath::orgShare, [this](const WebRequest &request) {
        return WebResponse::envelope(
            QJsonArray{m_disk.share(request, request.number(QStringLiteral("orgFileIds")))});
    });

    setHandler(WebPath::saveSharedFile, checkedBy(hasValidSign, onDisk(&CloudDisk::saveShare)));
    setHandler(WebPath::saveHomework, checkedBy(hasValidSignKey, onDisk(&CloudDisk::saveShare)));
    setHandler(WebPath::saveExam, checkedBy(hasValidSignKey, onDisk(&CloudDisk::saveShare)));
    setHandler(WebPath::orgSaveSharedFile, onDisk(&CloudDisk::saveShare));
}

void WebService::addChatRoutes()
{
    setReply(WebPath::uploadFileMsg, QJsonObject());
    setReply(WebPath::robotSession,
             QJsonObject{{QStringLiteral("session_id"), QStringLiteral("robot-session")}});
    setReply(WebPath::robotAnswer, QJsonObject());
    setHandler(WebPath::translate, [](const WebRequest &request) {
        const QString text =
            translation(request.value(QStringLiteral("text")), request.value(QStringLiteral("to")));
        return WebResponse::envelope(QJsonObject{{QStringLiteral("text"), text}},
                                     IxoNetworkRequestUtil::translateSuccess);
    });
}

WebResponse WebService::serve(WebRequest request)
{
    if (request.path.section(u'/', 0, 0) == WebPath::files) {
        request.params.insert(QStringLiteral("filePath"), request.path.section(u'/', 1));
        request.path = WebPath::files;
    }

    std::unique_lock lock(m_mutex);
    m_requests.push_back(request);
    m_faultsChanged.wait_for(lock, m_faults.value(request.path).delay,
                             [&] { return m_stopping || !m_faults.contains(request.path); });
    m_faultsChanged.wait(lock, [&] { return m_stopping || !m_faults.value(request.path).silent; });
    if (m_stopping)
        return {.status = unavailableStatus};
    if (const auto response = m_faults.value(request.path).response)
        return *response;

    const WebHandler handler = m_handlers.value(request.path);
    lock.unlock();
    return handler ? handler(request) : WebResponse{.status = WebResponse::notFoundStatus};
}

} // namespace Sandbox
