#pragma once

#include "platform/common/ChatMessage.h"
#include "platform/common/ContactsID.h"
#include "support/Locked.h"
#include "support/Namespaces.h"

#include <QList>
#include <QMap>

#include <functional>

namespace IxoChatEngine {

/// The subscribed classes and the message lists behind the facade's in-class slots. Any thread.
///
/// The engine never adds a message here: the chat of a live class has its own engine and store.
class InClassCache
{
public:
    using Lists = QMap<ContactsID, QList<ChatMessage>>;

    explicit InClassCache(Lists lists = {});

    void clearAllChatMessgeInClass();
    void clearNotAllChatMessgeInClass();

    void resetSubscribe(const QList<ContactsID> &listClassId, QList<ChatMessage> &listMsg, int msgId,
                        int count);
    QList<ContactsID> getSubscribe() const { return m_subscribers.get(); }
    QList<ChatMessage> getAllImageMsgInClass(quint64 classId) const;

    void updateChatMsgInClass(const ChatMessage &msg);
    /// Returns the images among the messages that it marked.
    QList<ChatMessage> updateChatMsgInClass(int key, const QString &msgID, quint64 opUID, quint64 sender,
                                            int time, const QString &originalMsg);
    void updateSendStatusInClass(quint64 id, ChatMessage::SendStatus status);
    void updateTranslateDisplayStatusInClass(quint64 id, ChatMessage::TranslateDisplayStatus status);

private:
    QList<ChatMessage> listOf(const ContactsID &id) const;
    void forEachMessage(const std::function<void(ChatMessage &)> &visit);

    Locked<QList<ContactsID>> m_subscribers;
    Locked<Lists> m_lists;
};

} // namespace IxoChatEngine
