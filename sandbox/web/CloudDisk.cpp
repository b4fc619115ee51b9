#include "sandbox/web/CloudDisk.h"

#include "platform/base/IxoBaseUtils.h"
#include "platform/core/CoreEngine.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonDocument>

namespace Sandbox {
namespace {

const QLatin1String filePathKey("filePath");
const QLatin1String fileNameKey("fileName");
const QLatin1String shareIdKey("shareId");
const QLatin1String uidKey("UID");

constexpr int homeworkResourceType = 2;
constexpr int examShareType = 1;

} // namespace

CloudDisk::CloudDisk(QString folder) : m_folder(std::move(folder)) {}

void CloudDisk::putObject(const QString &objectPath, const QByteArray &bytes)
{
    QFile file(localPath(objectPath));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0)
        qFatal("The sandbox can't write %s", qPrintable(file.fileName()));
}

quint64 CloudDisk::addFile(const QString &fileName, const QByteArray &bytes, quint64 authorUid)
{
    const QString objectPath = QLatin1String("disk/") + IxoBaseUtils::createUuid();
    putObject(objectPath, bytes);
    return add(m_files, {fileName, objectPath, authorUid});
}

quint64 CloudDisk::addShare(quint64 fileId)
{
    return add(m_shares, find(m_files, fileId));
}

WebResponse CloudDisk::storeObject(const WebRequest &request)
{
    if (!QFile::rename(request.bodyFile, localPath(request.value(filePathKey))))
        return WebResponse::refusal(WebResponse::refusedErrorNo, QStringLiteral("not stored"));
    return WebResponse::envelope();
}

WebResponse CloudDisk::fetchObject(const WebRequest &request) const
{
    const QString path = localPath(request.value(filePathKey));
    return QFile::exists(path) ? WebResponse{.bodyFile = path}
                               : WebResponse{.status = WebResponse::notFoundStatus};
}

WebResponse CloudDisk::registerObject(const WebRequest &request)
{
    const QString objectPath = request.value(filePathKey);
    const QFileInfo object(localPath(objectPath));
    if (!object.exists() || quint64(object.size()) != request.number(QStringLiteral("fileSize")))
        return WebResponse::refusal(WebResponse::refusedErrorNo, QStringLiteral("no object of that size"));

    const quint64 fileId = add(m_files, {request.value(fileNameKey), objectPath, request.number(uidKey)});
    return WebResponse::envelope(QJsonObject{{QStringLiteral("imFileId"), qint64(fileId)}});
}

WebResponse CloudDisk::locateShare(const WebRequest &request) const
{
    const File file = find(m_shares, request.number(shareIdKey));
    if (file.objectPath.isEmpty())
        return WebResponse::refusal(WebResponse::refusedErrorNo, QStringLiteral("no such share"));
    return WebResponse::envelope(QJsonObject{{fileNameKey, file.name}, {filePathKey, file.objectPath}});
}

WebResponse CloudDisk::saveShare(const WebRequest &request)
{
    const quint64 fileId = add(m_files, find(m_shares, request.number(shareIdKey)));
    return WebResponse::envelope(QJsonObject{{QStringLiteral("fileId"), qint64(fileId)}});
}

QJsonObject CloudDisk::share(const WebRequest &request, quint64 fileId)
{
    const File file = find(m_files, fileId);

    // A file stands in for its own thumbnail.
    const QJsonObject image{{QStringLiteral("thumbnail"), file.objectPath}};
    QJsonObject details{{QStringLiteral("output"), QJsonObject{{QStringLiteral("IMAGE"), image}}}};
    if (file.authorUid != 0)
        details.insert(QLatin1String("authorUid"), QString::number(file.authorUid));

    return {
        {QStringLiteral("errno"), WebResponse::successErrorNo},
        {shareIdKey, QString::number(add(m_shares, file))},
        {QStringLiteral("shareUid"), request.value(uidKey)},
        {QStringLiteral("resourceId"), QString::number(fileId)},
        {QStringLiteral("resourceType"), homeworkResourceType},
        {QStringLiteral("shareType"), examShareType},
        {QStringLiteral("path"), QString(IxoEngine::CoreEngine::instance()->getFileServerUrl() + u'/')},
        {QStringLiteral("file"), QString::fromUtf8(QJsonDocument(details).toJson(QJsonDocument::Compact))}};
}

QString CloudDisk::localPath(const QString &objectPath) const
{
    // By its hash, so that no request can name a file outside the folder.
    const QString name = objectPath.mid(objectPath.startsWith(u'/') ? 1 : 0);
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256);
    return m_folder + u'/' + QString::fromLatin1(hash.toHex());
}

quint64 CloudDisk::add(QHash<quint64, File> &table, const File &file)
{
    const std::lock_guard lock(m_mutex);
    table.insert(++m_lastId, file);
    return m_lastId;
}

CloudDisk::File CloudDisk::find(const QHash<quint64, File> &table, quint64 id) const
{
    const std::lock_guard lock(m_mutex);
    return table.value(id);
}

} // namespace Sandbox
