/*
 * Carries one in-class message by value through plain getters and setters. It has no lock, unlike
 * ChatInClassMessage, so threads must not share an instance while one of them changes it. Copies
 * are independent, and a setter changes just its own field.
 */
#pragma once

#include "platform/common/ContactsID.h"
#include "platform/common/InClassEnums.h"

#include <QString>

namespace IxoEngine {

/// An in-class message as the chat engine's own in-class slots pass it: a plain value.
class ChatMessage
{
public:
    using SendStatus = InClassSendStatus;
    using TranslateDisplayStatus = InClassTranslateDisplay;

    quint64 id() const { return m_id; }
    void setId(quint64 value) { m_id = value; }
    // Separate from id() and ignored by the comparison, so equal texts don't make two messages
    // equal.
    QString msgID() const { return m_msgID; }
    void setMsgID(const QString &value) { m_msgID = value; }
    // Both ends are a ContactsID here, while ChatInClassMessage has a bare sender uid and a
    // ContactsInClassID receiver; a conversion must map them.
    ContactsID send() const { return m_send; }
    void setSend(const ContactsID &value) { m_send = value; }
    ContactsID target() const { return m_target; }
    void setTarget(const ContactsID &value) { m_target = value; }
    /// The text, or an image's id.
    QString value() const { return m_value; }
    void setValue(const QString &value) { m_value = value; }
    // Signed, while ChatInClassMessage keeps an unsigned 32-bit time: values above 2147483647
    // don't fit here.
    int time() const { return m_time; }
    void setTime(int value) { m_time = value; }
    MessageType type() const { return m_type; }
    void setType(MessageType value) { m_type = value; }
    QString originalMsg() const { return m_originalMsg; }
    void setOriginalMsg(const QString &value) { m_originalMsg = value; }
    // Independent of isDeleted(); setting either flag leaves the value in place.
    bool isUndone() const { return m_isUndone; }
    void setIsUndone(bool value) { m_isUndone = value; }
    bool isDeleted() const { return m_isDeleted; }
    void setIsDeleted(bool value) { m_isDeleted = value; }
    quint64 opUID() const { return m_opUID; }
    void setOpUID(quint64 value) { m_opUID = value; }
    SendStatus sendStatus() const { return m_sendStatus; }
    void setSendStatus(SendStatus value) { m_sendStatus = value; }
    TranslateDisplayStatus translateDisplayStatus() const { return m_translateDisplayStatus; }
    void setTranslateDisplayStatus(TranslateDisplayStatus value) { m_translateDisplayStatus = value; }

    /// Messages are the same when their ids are.
    bool operator==(const ChatMessage &other) const { return m_id == other.m_id; }

private:
    // Two messages whose id was never set compare equal, as both hold 0.
    quint64 m_id = 0;
    QString m_msgID;
    ContactsID m_send;
    ContactsID m_target;
    QString m_value;
    int m_time = 0;
    MessageType m_type = MessageType::Text;
    QString m_originalMsg;
    bool m_isUndone = false;
    bool m_isDeleted = false;
    quint64 m_opUID = 0;
    SendStatus m_sendStatus = SendStatus::None;
    TranslateDisplayStatus m_translateDisplayStatus = TranslateDisplayStatus::Hidden;
};

} // namespace IxoEngine

// Lets a QVariant hold the message.
Q_DECLARE_METATYPE(IxoEngine::ChatMessage)
