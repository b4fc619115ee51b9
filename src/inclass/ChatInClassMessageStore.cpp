/*
 * Keeps the in-class messages in memory, one list per class plus a combined one, with the oldest
 * message in front. Live messages are appended, history pages are merged in, and later events
 * (acknowledgements, recalls, hidings, translations) look up the stored messages and change them
 * in place. Lists hold shared pointers, so one message may stand in several lists and a change
 * shows in all of them. One lock guards the lists and the messages' changes made here, a second
 * one the list of slave classes; no method holds both at once.
 */
#include "inclass/ChatInClassMessageStore.h"

#include "inclass/InClassPageMerge.h"
#include "platform/common/MessageKeys.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace IxoChatEngine {

namespace {

// Both flags are copied as they are, so a source with false flags also lifts an earlier recall or
// hiding.
void copyOperatorInfo(const ChatInClassMessage &from, ChatInClassMessage &to)
{
    to.setIsUndone(from.isUndone());
    to.setIsDeleted(from.isDeleted());
    to.setOperateUid(from.operateUid());
}

// Zeros are copied too; updateMessage() therefore checks before calling this.
void copyServerIds(const ChatInClassMessage &from, ChatInClassMessage &to)
{
    to.setMainId(from.mainId());
    to.setSubId(from.subId());
}

/// Each key of \a from's extra, on top of what \a to holds. The transfer state is merged kind by kind, and a
/// copy for another class keeps its own path and file name: every own image notes those of the picked file,
/// while a copy may have downloaded the image elsewhere since.
void takeExtra(const ChatInClassMessage &from, ChatInClassMessage &to)
{
    // A host gets pointers to stored messages and may pass one back, in which case there is
    // nothing to merge.
    if (&from == &to)
        return;
    // Both objects are snapshots taken before the first write, so the encodeToExtra() calls below
    // disturb neither the iteration nor the look-ups in held. An extra that isn't a JSON object
    // parses to an empty one and changes nothing.
    const QJsonObject given = QJsonDocument::fromJson(from.extra().toUtf8()).object();
    const QJsonObject held = QJsonDocument::fromJson(to.extra().toUtf8()).object();
    for (auto key = given.constBegin(); key != given.constEnd(); ++key) {
        if (key.key() == ExtraKey::TransferState) {
            // A missing state reads as 0. Kinds for which the given state has no bits are skipped,
            // so they keep the held bits.
            int state = held.value(ExtraKey::TransferState).toInt();
            for (const FileTransferStatus kind : FileTransferStatusOp::kinds) {
                if (const int status = key.value().toInt() & FileTransferStatusOp::bitsOfKind(kind))
                    state = FileTransferStatusOp::mergeTransferStatus(state, FileTransferStatus(status));
            }
            to.encodeToExtra(ExtraKey::TransferState, state);
        } else if ((key.key() != ExtraKey::LocalPath && key.key() != ExtraKey::FileName)
                   || !held.contains(key.key())) {
            to.encodeToExtra(key.key(), key.value().toVariant());
        }
    }
}

bool isWithdrawn(const ChatInClassMessage &msg)
{
    return msg.isUndone() || msg.isDeleted();
}

} // namespace

// A message id decides alone when there is one. Otherwise sender, time and original text must all
// agree, so the same text sent twice by one person with the same time value matches both messages.
bool ChatInClassMessageStore::Description::matches(const ChatInClassMessage &msg) const
{
    if (!msgId.isEmpty())
        return msg.msgId() == msgId;
    return msg.senderUid() == sender && msg.time() == time && msg.originalMsg() == originalMsg;
}

// Runs update under the write lock for every message of every list. The callback must not call a
// store method that takes this lock, since that would deadlock, and it has to bear repetition: a
// message standing in its class's list and in the combined one is visited twice.
template <typename Update>
void ChatInClassMessageStore::updateEach(Update update)
{
    const QWriteLocker lock(&m_messageLock);
    for (ChatInClassMessageList &list : m_classMessageLists) {
        for (const ChatInClassMessagePtr &stored : std::as_const(list.messages))
            update(list, stored);
    }
}

// Both lists get the same pointer, not copies, and a single lock covers both, so no reader sees
// the message in one list and not yet in the other.
void ChatInClassMessageStore::addMessage(const ChatInClassMessagePtr &msg, bool alsoToCombined)
{
    const QWriteLocker lock(&m_messageLock);
    appendToList(msg->receiver(), msg);
    if (alsoToCombined)
        appendToList(combinedListId, msg);
}

void ChatInClassMessageStore::addMessageCopies(const QList<quint64> &classIds, const ChatInClassMessage &msg)
{
    const auto lastClass =
        std::find_if(classIds.crbegin(), classIds.crend(), [](quint64 id) { return id != 0; });
    // A copy filed under id 0 still needs a real class as its receiver, and gets the last non-zero
    // one. With ids 5, 0, 9 the copies under 5 and 9 keep their own ids and the copy under 0 gets
    // 9; with no non-zero id it stays 0.
    const quint64 receiverInCombinedList = lastClass == classIds.crend() ? 0 : *lastClass;

    const QWriteLocker lock(&m_messageLock);
    for (const quint64 id : classIds) {
        const auto copy = std::make_shared<ChatInClassMessage>(msg);
        copy->setReceiver(ContactsInClassID(id != 0 ? id : receiverInCombinedList, 0, 0, 0));
        appendToList(ContactsInClassID(id, 0, 0, 0), copy);
    }
}

// Unlike addMessageCopies(), this puts the one message into all the lists and leaves its receiver
// unchanged.
void ChatInClassMessageStore::addMessageToClasses(const QList<ContactsInClassID> &classIds,
                                                  const ChatInClassMessagePtr &msg)
{
    const QWriteLocker lock(&m_messageLock);
    for (const ContactsInClassID &id : classIds)
        appendToList(id, msg);
}

void ChatInClassMessageStore::mergeMessageList(const ContactsInClassID &listId, const InClassMessages &page,
                                               quint32 lastMsgId, bool isFirstReply)
{
    const QWriteLocker lock(&m_messageLock);
    // Also for an empty reply: its repeat must not take an earlier request's page for its own.
    if (isFirstReply)
        m_frontPageTailMainId = 0;
    // Keeps the list and its isGetAll flag as they were; first() and last() below also need at
    // least one message.
    if (page.isEmpty())
        return;

    ChatInClassMessageList &list = m_classMessageLists[listId];
    // The page's oldest message is in front, so a page that reaches the start of the history
    // begins with firstMainId.
    list.isGetAll = page.first()->mainId() == firstMainId;
    if (isFirstReply || list.messages.isEmpty()) {
        list.messages = page + list.messages;
        // Remembers where the page just put in front ends. If messages 21 to 40 are placed before
        // 41 to 60, the value is 40, and a further reply to the same request can replace that page
        // instead of adding it twice.
        m_frontPageTailMainId = page.last()->mainId();
    } else if (lastMsgId != 0) {
        list.messages = replaceFrontPage(list.messages, page, m_frontPageTailMainId);
        m_frontPageTailMainId = page.last()->mainId();
    } else {
        // With lastMsgId 0 the page isn't a front page, so the remembered tail stays as it is.
        list.messages = fillHoles(list.messages, page);
    }
}

InClassMessages ChatInClassMessageStore::getImageMessages(quint64 classId) const
{
    const QReadLocker lock(&m_messageLock);
    // value() yields an empty list for an unknown class without inserting one, which is what makes
    // the read lock sufficient. The pointers returned are the stored messages themselves.
    const InClassMessages all = m_classMessageLists.value(ContactsInClassID(classId, 0, 0, 0)).messages;
    InClassMessages images;
    std::copy_if(all.cbegin(), all.cend(), std::back_inserter(images),
                 [](const auto &msg) { return msg->type() == MessageType::Image; });
    return images;
}

bool ChatInClassMessageStore::holdsDelivered(quint64 localId) const
{
    // Only history messages have local id 0; live ones get theirs as they arrive.
    if (localId == 0)
        return false;
    const QReadLocker lock(&m_messageLock);
    // One delivered copy in any list is enough; an undelivered one with the same local id doesn't
    // end the search.
    return std::any_of(m_classMessageLists.cbegin(), m_classMessageLists.cend(), [&](const auto &list) {
        // Own messages are appended, so the one looked for is mostly near the end.
        return std::any_of(list.messages.crbegin(), list.messages.crend(), [&](const auto &stored) {
            return stored->id() == localId && isDelivered(*stored);
        });
    });
}

void ChatInClassMessageStore::updateMessage(const ChatInClassMessage &msg)
{
    const quint64 localId = msg.id();
    updateEach([&](auto &list, const auto &stored) {
        // All messages from the history have local id 0.
        if (localId != 0 ? stored->id() != localId : !isSameListEntry(*stored, msg))
            return;
        // Set on the list in which the message was found, as that list now holds the first message
        // of its history.
        if (msg.mainId() == firstMainId)
            list.isGetAll = true;
        copyOperatorInfo(msg, *stored);
        // A copy made before the acknowledgement must not make the delivered message look unsent.
        if (msg.mainId() != 0 || !isDelivered(*stored))
            copyServerIds(msg, *stored);
        takeExtra(msg, *stored);
        // Applies to every match, whatever status msg itself carries.
        stored->setSendStatus(ChatInClassMessage::SendStatus::Sent);
    });
}

// Changes at most the first match in each list and returns those that are withdrawn afterwards.
// The result may hold one pointer twice when two lists share the message.
InClassMessages ChatInClassMessageStore::updateTargetMessage(const ChatInClassMessage &msg,
                                                             quint32 targetMainId, quint32 targetSubId,
                                                             quint64 targetUid)
{
    const Description description{msg.msgId(), msg.senderUid(), msg.time(), msg.originalMsg()};
    const auto isTarget = [&](const ChatInClassMessagePtr &stored) {
        // A non-zero main id selects the comparison by sub id and sender; the main id itself isn't
        // compared.
        if (targetMainId == 0)
            return description.matches(*stored);
        return stored->subId() == targetSubId && stored->senderUid() == targetUid;
    };

    InClassMessages withdrawn;
    const QWriteLocker lock(&m_messageLock);
    for (const ChatInClassMessageList &list : std::as_const(m_classMessageLists)) {
        const auto target = std::find_if(list.messages.cbegin(), list.messages.cend(), isTarget);
        if (target == list.messages.cend())
            continue;
        copyOperatorInfo(msg, **target);
        copyServerIds(msg, **target);
        // Tested after the copying, so a message whose flags were just lifted isn't reported.
        if (isWithdrawn(**target))
            withdrawn.append(*target);
    }
    return withdrawn;
}

// Unlike updateTargetMessage(), this changes every match and can set a flag but not clear one. A
// key that is neither tip records the operator alone, yet a message withdrawn earlier is still
// returned.
InClassMessages ChatInClassMessageStore::updateOperation(int key, const Description &target, quint64 opUID)
{
    InClassMessages withdrawn;
    updateEach([&](auto &, const auto &stored) {
        if (!target.matches(*stored))
            return;
        stored->setOperateUid(opUID);
        if (key == int(MessageType::RecallTip))
            stored->setIsUndone(true);
        else if (key == int(MessageType::HideTip))
            stored->setIsDeleted(true);
        if (isWithdrawn(*stored))
            withdrawn.append(stored);
    });
    return withdrawn;
}

void ChatInClassMessageStore::updateOperatorInfo(const ChatInClassMessage &msg)
{
    updateEach([&](auto &, const auto &stored) {
        if (isSameListEntry(*stored, msg))
            copyOperatorInfo(msg, *stored);
    });
}

void ChatInClassMessageStore::updateSendStatus(quint64 localId, quint32 mainId,
                                               ChatInClassMessage::SendStatus status)
{
    // All history messages have local id 0 and would be changed together.
    if (localId == 0)
        return;
    updateEach([&](auto &list, const auto &stored) {
        if (stored->id() != localId)
            return;
        const bool isSent = status == ChatInClassMessage::SendStatus::Sent;
        // A host's write queued on hearing of a time-out may come after the resend was delivered.
        if (isDelivered(*stored) && (!isSent || mainId == 0))
            return;
        // If a delivered message has main id 120, a late failure or a Sent with main id 0 has
        // returned above. A Sent with main id 121 gets here and replaces both ids.
        if (isSent) {
            if (mainId == firstMainId)
                list.isGetAll = true;
            stored->setMainId(mainId);
            // A newly acknowledged message has equal main and sub ids; updateTargetMessage() can
            // later find it by this sub id and its sender.
            stored->setSubId(mainId);
        }
        stored->setSendStatus(status);
    });
}

// Expects the id of an acknowledged message: 0 is the main id of those still waiting for one.
void ChatInClassMessageStore::setTranslate(quint64 mainId, const QString &text)
{
    updateEach([&](auto &, const auto &stored) {
        if (stored->mainId() == mainId)
            stored->setTranslate(text);
    });
}

void ChatInClassMessageStore::setTranslateStatus(quint64 mainId, ChatInClassMessage::TranslateStatus status)
{
    updateEach([&](auto &, const auto &stored) {
        if (stored->mainId() == mainId)
            stored->setTranslateStatus(status);
    });
}

void ChatInClassMessageStore::setGetAll(const ContactsInClassID &listId, bool isGetAll)
{
    const QWriteLocker lock(&m_messageLock);
    // Uses find() because operator[] would create an empty list for an unknown id.
    if (const auto list = m_classMessageLists.find(listId); list != m_classMessageLists.end())
        list->isGetAll = isGetAll;
}

void ChatInClassMessageStore::clear(bool clearSlaveClassList)
{
    // The first lock is released at the end of this block, before the second is taken, so the two
    // can't deadlock against another method.
    if (clearSlaveClassList) {
        const QWriteLocker lock(&m_slaveClassLock);
        m_slaveClassList.clear();
    }
    const QWriteLocker lock(&m_messageLock);
    m_classMessageLists.clear();
}

void ChatInClassMessageStore::clearAllButCombined()
{
    const QWriteLocker lock(&m_messageLock);
    // erase() already returns the next element, so the loop header doesn't advance the iterator.
    for (auto list = m_classMessageLists.begin(); list != m_classMessageLists.end();)
        list = list.key() == combinedListId ? std::next(list) : m_classMessageLists.erase(list);
}

QList<ContactsInClassID> ChatInClassMessageStore::getSlaveClassList() const
{
    const QReadLocker lock(&m_slaveClassLock);
    return m_slaveClassList;
}

bool ChatInClassMessageStore::containsSlaveClass(const ContactsInClassID &id) const
{
    const QReadLocker lock(&m_slaveClassLock);
    // The combined id among the slave classes stands for all classes, so any id then counts as
    // contained.
    return m_slaveClassList.contains(combinedListId) || m_slaveClassList.contains(id);
}

bool ChatInClassMessageStore::resetSlaveClass(const QList<ContactsInClassID> &slaveClassList,
                                              InClassMessages &msgList, int msgId, int count)
{
    // Cleared before the checks, so a caller finds no old messages on an early return. An empty
    // class list also leaves the current selection in place.
    msgList.clear();
    if (slaveClassList.isEmpty())
        return false;
    {
        const QWriteLocker lock(&m_slaveClassLock);
        m_slaveClassList = slaveClassList;
    }

    // A write lock although messages are just read: operator[] below inserts a list for a class
    // that has none.
    const QWriteLocker lock(&m_messageLock);
    const ChatInClassMessageList &list = m_classMessageLists[slaveClassList.first()];
    auto end = list.messages.cend();
    if (msgId != fromNewest) {
        end = std::find_if(list.messages.cbegin(), end,
                           [&](const auto &msg) { return msg->mainId() == quint32(msgId); });
        // An unknown msgId gives no messages, but still the list's flag.
        if (end == list.messages.cend())
            return list.isGetAll;
    }
    // The message msgId itself is left out. With it at index 6, a count of 4 gives indexes 2 to 5,
    // a count of 20 gives 0 to 5, and a negative count gives all six.
    const int available = int(end - list.messages.cbegin());
    msgList = InClassMessages(end - (count < 0 ? available : std::min(count, available)), end);
    return list.isGetAll;
}

// The caller must hold the write lock on the messages.
void ChatInClassMessageStore::appendToList(const ContactsInClassID &key, const ChatInClassMessagePtr &msg)
{
    InClassMessages &messages = m_classMessageLists[key].messages;
    // Drops one old message for the new one, so a full list keeps its length, and one that merged
    // pages took past the limit isn't cut back to it.
    if (messages.size() >= maxListSize)
        messages.removeFirst();
    msg->setIsUnread(false);
    messages.append(msg);
}

} // namespace IxoChatEngine
