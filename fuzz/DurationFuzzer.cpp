#include "media/FileNames.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>

using namespace IxoChatEngine;

namespace {

constexpr quint64 secondsPerUnit[] = {3600, 60};
constexpr quint64 mostSeconds = std::numeric_limits<quint32>::max();
/// Texts of more fields are only decoded: checking each field on its own costs the square of their number.
constexpr qsizetype fieldsChecked = 64;

/// Contains something that no plain number has.
bool hasForeignCharacter(const QString &field)
{
    return std::any_of(field.begin(), field.end(),
                       [](QChar c) { return c != u'.' && (c < u'0' || c > u'9'); });
}

/// What a field counts at \a place, worked out digit by digit, when it is a plain number (digits, and from
/// the third place on one point and more digits, whitespace around them): mostSeconds + 1 for every count
/// beyond 32 bits.
std::optional<quint64> plainCount(const QString &field, qsizetype place)
{
    const QString number = field.trimmed();
    const QStringList parts = number.split(u'.');
    if (hasForeignCharacter(number) || parts.front().isEmpty() || parts.size() > (place < 2 ? 1 : 2))
        return std::nullopt;
    const quint64 unit = place < qsizetype(std::size(secondsPerUnit)) ? secondsPerUnit[place] : 1;
    quint64 count = 0;
    for (const QChar digit : parts.front())
        count = std::min(count * 10 + quint64(digit.unicode() - u'0') * unit, mostSeconds + 1);
    return count;
}

} // namespace

/// A duration is the sum of what each field counts at its place, unless a field or that sum is beyond 32
/// bits; hours and minutes count whole units; a field with a sign, an exponent or a letter counts nothing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const quint32 seconds = durationSeconds(text);
    const QStringList fields = text.split(u':');
    if (fields.size() > fieldsChecked)
        return 0;

    quint64 sum = 0;
    bool isUnreadable = false;
    QStringList cleaned;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const quint32 alone = durationSeconds(QString(i, u':') + fields.at(i));
        if (i < qsizetype(std::size(secondsPerUnit)) && alone % secondsPerUnit[i] != 0)
            std::abort();
        const std::optional<quint64> counted = plainCount(fields.at(i), i);
        if (alone != (counted && *counted <= mostSeconds ? *counted : 0))
            std::abort();
        isUnreadable = isUnreadable || (counted && *counted > mostSeconds);
        sum += alone;
        const QString field = fields.at(i).trimmed();
        cleaned.append(hasForeignCharacter(field) ? QString() : field);
    }
    if (seconds != (isUnreadable || sum > mostSeconds ? 0 : sum)
        || durationSeconds(cleaned.join(u':')) != seconds)
        std::abort();
    return 0;
}
