#include "media/FileNames.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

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

namespace {

constexpr quint64 secondsPerHour = 3600;
constexpr quint64 secondsPerMinute = 60;
/// A field of more digits than this is beyond 32 bits for sure.
constexpr qsizetype maxPlainDigits = 20;

bool isAsciiDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

/// The whole part of a field that is a plain non-negative number: ASCII digits, and when \a mayHaveFraction a
/// point with more digits, with whitespace around them. Nothing for every other field (a sign, an exponent, a
/// space inside, the empty field).
std::optional<quint64> plainWholeNumber(const QString &field, bool mayHaveFraction)
{
    const QStringView number = QStringView(field).trimmed();
    const qsizetype point = mayHaveFraction ? number.indexOf(u'.') : -1;
    QStringView whole = point < 0 ? number : number.left(point);
    const QStringView fraction = point < 0 ? QStringView() : number.mid(point + 1);
    if (whole.isEmpty() || !isAsciiDigits(whole) || !isAsciiDigits(fraction))
        return std::nullopt;
    // Leading zeros say nothing of the size.
    while (whole.startsWith(u'0'))
        whole = whole.mid(1);
    if (whole.isEmpty())
        return 0;
    bool isInRange = false;
    const quint64 value = whole.size() > maxPlainDigits ? 0 : whole.toString().toULongLong(&isInRange);
    return isInRange ? value : std::numeric_limits<quint64>::max();
}

} // namespace

quint32 durationSeconds(const QString &duration)
{
    constexpr quint64 most = std::numeric_limits<quint32>::max();
    const QStringList fields = duration.split(u':');
    quint64 seconds = 0;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const quint64 unit = i == 0 ? secondsPerHour : i == 1 ? secondsPerMinute : 1;
        // Only the seconds may have a fraction, which is cut off.
        const std::optional<quint64> value = plainWholeNumber(fields.at(i), i >= 2);
        if (!value)
            continue;
        // A length that no unsigned 32 bits hold is unreadable.
        if (*value > most || (seconds += *value * unit) > most)
            return 0;
    }
    return quint32(seconds);
}

} // namespace IxoChatEngine
