#include "platform/common/ChatInClassMessage.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace IxoEngine {

namespace {

constexpr QLatin1String NestedContentKey("content");

QJsonObject parseInClassJson(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString writeInClassJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QVariant inClassValue(const QJsonObject &object, const QString &key, const QVariant &defaultValue)
{
    return object.contains(key) ? object.value(key).toVariant() : defaultValue;
}

} // namespace

ChatInClassMessage::ChatInClassMessage(const ContactsInClassID &receiver, quint64 senderUid,
                                       const QString &senderName, quint32 mainId, quint32 subId,
                                       MessageType type, const QString &content, quint32 time,
                                       SendStatus sendStatus, const QString &extra)
{
    m_fields.receiver = receiver;
    m_fields.senderUid = senderUid;
    m_fields.senderName = senderName;
    m_fields.mainId = mainId;
    m_fields.subId = subId;
    m_fields.type = type;
    m_fields.content = content;
    m_fields.time = time;
    m_fields.sendStatus = sendStatus;
    m_fields.extra = extra;
}

ChatInClassMessage::ChatInClassMessage(const ChatInClassMessage &other) : m_fields(other.fields()) {}

void ChatInClassMessage::encodeToContent(const QString &key, const QVariant &value)
{
    encodeTo(&Fields::content, key, value);
}

QVariant ChatInClassMessage::decodeFromContent(const QString &key, const QVariant &defaultValue) const
{
    const QJsonObject outer = parseInClassJson(content());
    if (outer.contains(key))
        return outer.value(key).toVariant();

    const QJsonValue nested = outer.value(NestedContentKey);
    return inClassValue(nested.isString() ? parseInClassJson(nested.toString()) : nested.toObject(), key,
                        defaultValue);
}

void ChatInClassMessage::encodeToOption(const QString &key, const QVariant &value)
{
    encodeTo(&Fields::options, key, value);
}

QVariant ChatInClassMessage::decodeFromOption(const QString &key, const QVariant &defaultValue) const
{
    return inClassValue(parseInClassJson(options()), key, defaultValue);
}

void ChatInClassMessage::encodeToExtra(const QString &key, const QVariant &value)
{
    encodeTo(&Fields::extra, key, value);
}

QVariant ChatInClassMessage::decodeFromExtra(const QString &key, const QVariant &defaultValue) const
{
    return inClassValue(parseInClassJson(extra()), key, defaultValue);
}

QString ChatInClassMessage::toSvrJsonString() const
{
    const Fields current = fields();
    QJsonObject json = parseInClassJson(current.options);
    json.insert(NestedContentKey, current.content);
    return writeInClassJson(json);
}

ChatInClassMessage::Fields ChatInClassMessage::fields() const
{
    const std::lock_guard lock(m_mutex);
    return m_fields;
}

void ChatInClassMessage::encodeTo(QString Fields::*json, const QString &key, const QVariant &value)
{
    // Qt writes JSON numbers as doubles, which would round a large id.
    const bool isWide = value.userType() == QMetaType::ULongLong || value.userType() == QMetaType::LongLong;

    const std::lock_guard lock(m_mutex);
    QJsonObject object = parseInClassJson(m_fields.*json);
    object.insert(key, isWide ? QJsonValue(value.toString()) : QJsonValue::fromVariant(value));
    m_fields.*json = writeInClassJson(object);
}

} // namespace IxoEngine
