/*
 * Implements the parts of a shared in-class message that touch several fields or edit JSON.
 * Decoding parses a copy outside the lock, while encoding reads, changes and writes back under one
 * lock, so two threads that set different keys don't lose each other's change.
 */
#include "platform/common/ChatInClassMessage.h"

#include "platform/common/JsonText.h"

namespace IxoEngine {

namespace {

const QLatin1String NestedContentKey("content");

} // namespace

// Needs no lock, since no other thread can know the object yet. Fields without a parameter, such
// as the id and the options, keep their defaults.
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

// Copies the fields under the other message's lock; the new message has its own mutex.
ChatInClassMessage::ChatInClassMessage(const ChatInClassMessage &other) : m_fields(other.fields()) {}

void ChatInClassMessage::encodeToContent(const QString &key, const QVariant &value)
{
    encodeTo(&Fields::content, key, value);
}

QVariant ChatInClassMessage::decodeFromContent(const QString &key, const QVariant &defaultValue) const
{
    const QJsonObject outer = JsonText::parse(content());
    // The outer key wins: with "a" as 1 outside and 2 inside "content", the result is 1.
    if (outer.contains(key))
        return outer.value(key).toVariant();

    const QJsonValue nested = outer.value(NestedContentKey);
    // A "content" that is neither text nor an object gives an empty object, and so the default
    // value.
    const QJsonObject inner = nested.isString() ? JsonText::parse(nested.toString()) : nested.toObject();
    return inner.contains(key) ? inner.value(key).toVariant() : defaultValue;
}

void ChatInClassMessage::encodeToOption(const QString &key, const QVariant &value)
{
    encodeTo(&Fields::options, key, value);
}

QVariant ChatInClassMessage::decodeFromOption(const QString &key, const QVariant &defaultValue) const
{
    return JsonText::value(options(), key, defaultValue);
}

void ChatInClassMessage::encodeToExtra(const QString &key, const QVariant &value)
{
    encodeTo(&Fields::extra, key, value);
}

QVariant ChatInClassMessage::decodeFromExtra(const QString &key, const QVariant &defaultValue) const
{
    return JsonText::value(extra(), key, defaultValue);
}

QString ChatInClassMessage::toSvrJsonString() const
{
    // One copy keeps options and content from the same moment; two getter calls could straddle a
    // change.
    const Fields current = fields();
    return JsonText::with(current.options, NestedContentKey, current.content);
}

ChatInClassMessage::Fields ChatInClassMessage::fields() const
{
    const std::lock_guard lock(m_mutex);
    return m_fields;
}

void ChatInClassMessage::encodeTo(QString Fields::*json, const QString &key, const QVariant &value)
{
    const std::lock_guard lock(m_mutex);
    // Accesses the field directly, because a getter would lock the same non-recursive mutex again.
    m_fields.*json = JsonText::with(m_fields.*json, key, value);
}

} // namespace IxoEngine
