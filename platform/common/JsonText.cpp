#include "platform/common/JsonText.h"

#include <QJsonDocument>

#include <cmath>

namespace IxoEngine::JsonText {
namespace {

constexpr qint64 largestExactInteger = (qint64(1) << 53) - 1;
constexpr int digitsOfLargestExactInteger = 16;

bool isInexactInteger(const QByteArray &number)
{
    const QByteArray digits = number.startsWith('-') ? number.mid(1) : number;
    bool isInteger = false;
    const quint64 magnitude = digits.toULongLong(&isInteger);
    return isInteger && magnitude > quint64(largestExactInteger);
}

int endOfString(const QByteArray &json, int openingQuote)
{
    int i = openingQuote + 1;
    while (i < json.size() && json[i] != '"')
        i += json[i] == '\\' ? 2 : 1;
    return i + 1;
}

int endOfNumber(const QByteArray &json, int start)
{
    constexpr std::string_view numberCharacters = "0123456789+-.eE";
    int i = start;
    while (i < json.size() && numberCharacters.find(json[i]) != std::string_view::npos)
        ++i;
    return i;
}

/// Turns the integers that a double would round into strings before Qt's parser sees them.
QByteArray quoteLargeIntegers(const QByteArray &json)
{
    QByteArray quoted;
    int copied = 0;
    for (int i = 0; i < json.size();) {
        if (json[i] == '"') {
            i = endOfString(json, i);
            continue;
        }
        const int end = endOfNumber(json, i);
        if (end - i >= digitsOfLargestExactInteger && isInexactInteger(json.mid(i, end - i))) {
            quoted += json.mid(copied, i - copied) + '"' + json.mid(i, end - i) + '"';
            copied = end;
        }
        i = std::max(end, i + 1);
    }
    return copied == 0 ? json : quoted + json.mid(copied);
}

QJsonValue toJson(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::LongLong:
        if (std::abs(value.toDouble()) > double(largestExactInteger))
            return value.toString();
        return value.toLongLong();
    default:
        return QJsonValue::fromVariant(value);
    }
}

/// Whole numbers come back as integers, so that their text has no exponent.
QVariant fromJson(const QJsonValue &value)
{
    const double number = value.toDouble();
    if (value.isDouble() && std::trunc(number) == number && std::abs(number) <= double(largestExactInteger))
        return qint64(number);
    return value.toVariant();
}

} // namespace

QJsonObject parse(const QString &text)
{
    if (text.isEmpty())
        return {};
    return QJsonDocument::fromJson(quoteLargeIntegers(text.toUtf8())).object();
}

QString serialize(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QVariant value(const QString &text, const QString &key, const QVariant &fallback)
{
    const QJsonValue found = parse(text).value(key);
    return found.isUndefined() || found.isNull() ? fallback : fromJson(found);
}

QString with(const QString &text, const QString &key, const QVariant &value)
{
    QJsonObject object = parse(text);
    object.insert(key, toJson(value));
    return serialize(object);
}

QString without(const QString &text, const QString &key)
{
    if (!text.contains(key))
        return text;
    QJsonObject object = parse(text);
    object.remove(key);
    return object.isEmpty() ? QString() : serialize(object);
}

QString merged(const QString &text, const QString &winner)
{
    if (text.isEmpty() || text == winner)
        return winner;
    if (winner.isEmpty())
        return text;
    QJsonObject object = parse(text);
    const QJsonObject winning = parse(winner);
    for (auto it = winning.begin(); it != winning.end(); ++it)
        object.insert(it.key(), it.value());
    return serialize(object);
}

} // namespace IxoEngine::JsonText
