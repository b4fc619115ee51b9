#include "media/FileNames.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

namespace IxoChatEngine {

QString safeFileName(const QString &fileName, quint64 shareId)
{
    QString name = fileName.mid(std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\')) + 1);
    name.replace(QChar(0), u'_').replace(u':', u'_');
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString::number(shareId);
    return name;
}

QString pathInFolder(const QString &folder, const QString &fileName)
{
    return QDir::toNativeSeparators(folder) + QDir::separator() + fileName;
}

QString makeUniqueFilePath(const QString &path, const std::function<bool(const QString &)> &isTaken)
{
    if (!isTaken(path))
        return path;
    const QFileInfo info(path);
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1/%2(%3).%4")
                                      .arg(info.path(), info.baseName(), QString::number(n), info.suffix());
        if (!isTaken(candidate))
            return candidate;
    }
}

quint32 durationSeconds(const QString &duration)
{
    constexpr quint32 secondsPerHour = 3600;
    constexpr quint32 secondsPerMinute = 60;
    const QStringList fields = duration.split(u':');
    quint32 seconds = fields.value(0).toUInt() * secondsPerHour;
    if (fields.size() > 1)
        seconds += fields.at(1).toUInt() * secondsPerMinute;
    for (qsizetype i = 2; i < fields.size(); ++i)
        seconds += quint32(fields.at(i).toDouble());
    return seconds;
}

} // namespace IxoChatEngine
