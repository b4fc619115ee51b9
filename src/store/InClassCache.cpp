/*
 * Keeps message lists by class and marks messages in them as recalled, deleted, sent or
 * translated. Readers take a copy of a list through listOf and work on it outside the lock, while
 * updates change the cached messages in place under it. The subscribed classes have a lock of
 * their own, so clearing both is two steps, not one.
 */
#include "store/InClassCache.h"

#include <algorithm>

namespace IxoChatEngine {

namespace {

constexpr int inClassRecallKey = 100;
constexpr int inClassDeleteKey = 101;
constexpr int fromNewestInClass = -1;

bool isInClassImage(const ChatMessage &msg)
{
    return msg.type() == MessageType::Image;
}

} // namespace

InClassCache::InClassCache(Lists lists) : m_lists(std::move(lists)) {}

void InClassCache::clearAllChatMessgeInClass()
{
    m_subscribers.set({});
    m_lists.set({});
}

void InClassCache::clearNotAllChatMessgeInClass()
{
    // The list filed under this id survives, if there is one; the subscriptions are left alone.
    const ContactsID allClasses(0, 0, ContactsType::CourseClass);
    m_lists.with([&](Lists &lists) {
        lists = lists.contains(allClasses) ? Lists{{allClasses, lists.value(allClasses)}} : Lists();
    });
}

void InClassCache::resetSubscribe(const QList<ContactsID> &listClassId, QList<ChatMessage> &listMsg,
                                  int msgId, int count)
{
    listMsg.clear();
    // An empty request empties the output but leaves the earlier subscription in force.
    if (listClassId.isEmpty())
        return;
    m_subscribers.set(listClassId);

    const QList<ChatMessage> list = listOf(listClassId.first());
    int end = list.size();
    if (msgId != fromNewestInClass) {
        ChatMessage start;
        start.setId(msgId);
        // The message itself is left out: found at index 5, it makes the loop start at index 4. An
        // unknown one gives -1, so the loop does not run and listMsg stays empty.
        end = list.indexOf(start);
    }
    // Walks backwards and prepends, so the result keeps the order of the list.
    while (end > 0 && listMsg.size() <= count)
        listMsg.prepend(list.at(--end));
}

QList<ChatMessage> InClassCache::getAllImageMsgInClass(quint64 classId) const
{
    const QList<ChatMessage> list = listOf(ContactsID(classId, 0, ContactsType::Class));
    QList<ChatMessage> images;
    std::copy_if(list.begin(), list.end(), std::back_inserter(images), isInClassImage);
    return images;
}

void InClassCache::updateChatMsgInClass(const ChatMessage &msg)
{
    m_lists.with([&](Lists &lists) {
        for (QList<ChatMessage> &list : lists) {
            const auto cached = std::find_if(
                list.begin(), list.end(), [&](const ChatMessage &other) { return other.id() == msg.id(); });
            if (cached == list.end())
                continue;
            cached->setIsUndone(msg.isUndone());
            cached->setIsDeleted(msg.isDeleted());
            cached->setOpUID(msg.opUID());
        }
    });
}

QList<ChatMessage> InClassCache::updateChatMsgInClass(int key, const QString &msgID, quint64 opUID,
                                                      quint64 sender, int time, const QString &originalMsg)
{
    const auto matches = [&](const ChatMessage &msg) {
        // A message id decides alone when given; without one, sender, time and original text must
        // all agree, which can match several messages.
        if (!msgID.isEmpty())
            return msg.msgID() == msgID;
        return msg.send().id() == sender && msg.time() == time && msg.originalMsg() == originalMsg;
    };

    QList<ChatMessage> images;
    forEachMessage([&](ChatMessage &msg) {
        if (!matches(msg))
            return;
        msg.setOpUID(opUID);
        if (key == inClassRecallKey)
            msg.setIsUndone(true);
        else if (key == inClassDeleteKey)
            msg.setIsDeleted(true);
        // Copied after the marks are set, so the returned images carry them. A key other than 100
        // or 101 still sets the operator and returns the images.
        if (isInClassImage(msg))
            images.append(msg);
    });
    return images;
}

void InClassCache::updateSendStatusInClass(quint64 id, ChatMessage::SendStatus status)
{
    forEachMessage([&](ChatMessage &msg) {
        if (msg.id() == id)
            msg.setSendStatus(status);
    });
}

void InClassCache::updateTranslateDisplayStatusInClass(quint64 id, ChatMessage::TranslateDisplayStatus status)
{
    forEachMessage([&](ChatMessage &msg) {
        if (msg.id() == id)
            msg.setTranslateDisplayStatus(status);
    });
}

QList<ChatMessage> InClassCache::listOf(const ContactsID &id) const
{
    // An unknown id gives an empty list and adds no entry to the map.
    return m_lists.with([&](const Lists &lists) { return lists.value(id); });
}

void InClassCache::forEachMessage(const std::function<void(ChatMessage &)> &visit)
{
    m_lists.with([&](Lists &lists) {
        for (QList<ChatMessage> &list : lists)
            std::for_each(list.begin(), list.end(), visit);
    });
}

} // namespace IxoChatEngine
