#include "media/FileNames.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>

using namespace IxoChatEngine;

namespace {

constexpr quint32 secondsPerUnit[] = {3600, 60};
/// Texts of more fields are only decoded: checking each field on its own costs the square of their number.
constexpr qsizetype fieldsChecked = 64;

/// Contains something that no plain number has.
bool hasForeignCharacter(const QString &field)
{
    return std::any_of(field.begin(), field.end(),
                       [](QChar c) { return c != u'.' && (c < u'0' || c > u'9'); });
}

} // namespace

/// A duration is the sum of what each field counts at its place, unless that sum is unreadable; hours and
/// minutes count whole units; a field with a sign, an exponent or a letter counts nothing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const quint32 seconds = durationSeconds(text);
    const QStringList fields = text.split(u':');
    if (fields.size() > fieldsChecked)
        return 0;

    quint64 sum = 0;
    QStringList cleaned;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const quint32 alone = durationSeconds(QString(i, u':') + fields.at(i));
        if (i < qsizetype(std::size(secondsPerUnit)) && alone % secondsPerUnit[i] != 0)
            std::abort();
        sum += alone;
        cleaned.append(hasForeignCharacter(fields.at(i)) ? QString() : fields.at(i));
    }
    if ((seconds != 0 && seconds != sum) || durationSeconds(cleaned.join(u':')) != seconds)
        std::abort();
    return 0;
}
