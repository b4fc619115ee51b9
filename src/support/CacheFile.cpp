#include "support/CacheFile.h"

#include "platform/base/IxoBaseUtils.h"
#include "support/Logging.h"

#include <QFile>
#include <QSaveFile>

namespace IxoChatEngine {

QString cacheFilePath(const QString &name)
{
    return QStringLiteral("%1/%2").arg(IxoBaseUtils::getServer2path(), name);
}

std::optional<QByteArray> readCacheFile(const QString &path)
{
    QFile file(path);
    if (!file.exists()) {
        qCInfo(lcTeaching).noquote() << "file not exists" << path;
        return std::nullopt;
    }
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::optional<QString> writeCacheFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // commit() would take the file in place even when its closing flush fell short, on a full disk.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() && file.commit())
        return std::nullopt;
    return file.errorString();
}

} // namespace IxoChatEngine
