#pragma once

#include "platform/Export.h"
#include "platform/common/ContactsInClassID.h"
#include "platform/common/InClassEnums.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <mutex>

namespace IxoEngine {

/// A message of a live class. The engine and the view share it while it changes, so it guards its own
/// fields: every call, and a copy, is one locked step.
class IXO_PLATFORM_EXPORT ChatInClassMessage
{
public:
    using SendStatus = InClassSendStatus;
    using TranslateStatus = InClassTranslateDisplay;

    ChatInClassMessage() = default;
    ChatInClassMessage(const ContactsInClassID &receiver, quint64 senderUid, const QString &senderName,
                       quint32 mainId, quint32 subId, MessageType type, const QString &content, quint32 time,
                       SendStatus sendStatus, const QString &extra);
    ChatInClassMessage(const ChatInClassMessage &other);
    ChatInClassMessage &operator=(const ChatInClassMessage &) = delete;

    /// The local id that the engine gives; 0 for a message from the history.
    quint64 id() const { return get(&Fields::id); }
    void setId(quint64 value) { set(&Fields::id, value); }
    /// The server's number of the message within its class, from 1; 0 until it is acknowledged.
    quint32 mainId() const { return get(&Fields::mainId); }
    void setMainId(quint32 value) { set(&Fields::mainId, value); }
    /// With senderUid(), identifies the message inside a list.
    quint32 subId() const { return get(&Fields::subId); }
    void setSubId(quint32 value) { set(&Fields::subId, value); }
    /// The server's id text, by which a message without a main id is hidden. May be empty.
    QString msgId() const { return get(&Fields::msgId); }
    void setMsgId(const QString &value) { set(&Fields::msgId, value); }
    ContactsInClassID receiver() const { return get(&Fields::receiver); }
    void setReceiver(const ContactsInClassID &value) { set(&Fields::receiver, value); }
    quint64 senderUid() const { return get(&Fields::senderUid); }
    void setSenderUid(quint64 value) { set(&Fields::senderUid, value); }
    QString senderName() const { return get(&Fields::senderName); }
    void setSenderName(const QString &value) { set(&Fields::senderName, value); }
    /// Seconds since the epoch.
    quint32 time() const { return get(&Fields::time); }
    void setTime(quint32 value) { set(&Fields::time, value); }
    MessageType type() const { return get(&Fields::type); }
    void setType(MessageType value) { set(&Fields::type, value); }
    SendStatus sendStatus() const { return get(&Fields::sendStatus); }
    void setSendStatus(SendStatus value) { set(&Fields::sendStatus, value); }

    /// The text or JSON of an own message; of a received one, the sender's whole server JSON.
    QString content() const { return get(&Fields::content); }
    void setContent(const QString &value) { set(&Fields::content, value); }
    QString options() const { return get(&Fields::options); }
    void setOptions(const QString &value) { set(&Fields::options, value); }
    /// JSON that never leaves this machine.
    QString extra() const { return get(&Fields::extra); }
    void setExtra(const QString &value) { set(&Fields::extra, value); }
    QString originalMsg() const { return get(&Fields::originalMsg); }
    void setOriginalMsg(const QString &value) { set(&Fields::originalMsg, value); }

    bool isUnread() const { return get(&Fields::isUnread); }
    void setIsUnread(bool value) { set(&Fields::isUnread, value); }
    /// Recalled.
    bool isUndone() const { return get(&Fields::isUndone); }
    void setIsUndone(bool value) { set(&Fields::isUndone, value); }
    /// Hidden.
    bool isDeleted() const { return get(&Fields::isDeleted); }
    void setIsDeleted(bool value) { set(&Fields::isDeleted, value); }
    /// Who recalled, hid or recovered it.
    quint64 operateUid() const { return get(&Fields::operateUid); }
    void setOperateUid(quint64 value) { set(&Fields::operateUid, value); }
    QString translate() const { return get(&Fields::translate); }
    void setTranslate(const QString &value) { set(&Fields::translate, value); }
    TranslateStatus translateStatus() const { return get(&Fields::translateStatus); }
    void setTranslateStatus(TranslateStatus value) { set(&Fields::translateStatus, value); }

    /// Each sets or reads one key of a JSON text.
    void encodeToContent(const QString &key, const QVariant &value);
    /// Also looks inside the "content" of a received message, be that an object or JSON text.
    QVariant decodeFromContent(const QString &key, const QVariant &defaultValue = {}) const;
    void encodeToOption(const QString &key, const QVariant &value);
    QVariant decodeFromOption(const QString &key, const QVariant &defaultValue = {}) const;
    void encodeToExtra(const QString &key, const QVariant &value);
    QVariant decodeFromExtra(const QString &key, const QVariant &defaultValue = {}) const;

    /// What the other members receive: the options with the current content, and nothing of the extra.
    QString toSvrJsonString() const;

private:
    struct Fields
    {
        quint64 id = 0;
        quint32 mainId = 0;
        quint32 subId = 0;
        QString msgId;
        ContactsInClassID receiver;
        quint64 senderUid = 0;
        QString senderName;
        quint32 time = 0;
        MessageType type = MessageType::Text;
        SendStatus sendStatus = SendStatus::None;
        QString content;
        QString options;
        QString extra;
        QString originalMsg;
        bool isUnread = false;
        bool isUndone = false;
        bool isDeleted = false;
        quint64 operateUid = 0;
        QString translate;
        TranslateStatus translateStatus = TranslateStatus::Hidden;
    };

    template <typename T>
    T get(T Fields::*field) const
    {
        const std::lock_guard lock(m_mutex);
        return m_fields.*field;
    }

    template <typename T>
    void set(T Fields::*field, const T &value)
    {
        const std::lock_guard lock(m_mutex);
        m_fields.*field = value;
    }

    Fields fields() const;
    void encodeTo(QString Fields::*json, const QString &key, const QVariant &value);

    mutable std::mutex m_mutex;
    Fields m_fields;
};

using ChatInClassMessagePtr = std::shared_ptr<ChatInClassMessage>;

} // namespace IxoEngine

Q_DECLARE_METATYPE(IxoEngine::ChatInClassMessagePtr)
