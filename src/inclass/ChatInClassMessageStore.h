#pragma once

#include "inclass/InClassTypes.h"

#include <QMap>
#include <QReadWriteLock>

namespace IxoChatEngine {

/// The messages of the live classes, one list for each and a combined one, and which classes are shown. Safe
/// from any thread. Updates change the stored objects, which lists may share.
class ChatInClassMessageStore
{
public:
    /// A class's history starts with this main id.
    static constexpr quint32 firstMainId = 1;
    /// Appending to a list of this size drops its oldest message.
    static constexpr int maxListSize = 1001;
    /// Makes resetSlaveClass() start at the end of the list.
    static constexpr int fromNewest = -1;

    /// Names a message that has no main id.
    struct Description
    {
        QString msgId;
        quint64 sender = 0;
        quint32 time = 0;
        QString originalMsg;

        bool matches(const ChatInClassMessage &msg) const;
    };

    void addMessage(const ChatInClassMessagePtr &msg, bool alsoToCombined);
    /// A separate copy for each class; id 0 is the combined list.
    void addMessageCopies(const QList<quint64> &classIds, const ChatInClassMessage &msg);
    /// The same object for each class.
    void addMessageToClasses(const QList<ContactsInClassID> &classIds, const ChatInClassMessagePtr &msg);
    void mergeMessageList(const ContactsInClassID &listId, const InClassMessages &page, quint32 lastMsgId,
                          bool isFirstReply);

    InClassMessages getImageMessages(quint64 classId) const;
    /// Whether a message stored under this local id, in any list, is delivered. Never for local id 0.
    bool holdsDelivered(quint64 localId) const;

    /// Neither this nor updateSendStatus() sets a delivered message back: zero ids and a status other than
    /// sent leave one that has its main id as it is.
    void updateMessage(const ChatInClassMessage &msg);
    /// These two return the messages that have ended up recalled or hidden.
    InClassMessages updateTargetMessage(const ChatInClassMessage &msg, quint32 targetMainId,
                                        quint32 targetSubId, quint64 targetUid);
    InClassMessages updateOperation(int key, const Description &target, quint64 opUID);
    void updateOperatorInfo(const ChatInClassMessage &msg);
    void updateSendStatus(quint64 localId, quint32 mainId, ChatInClassMessage::SendStatus status);
    void setTranslate(quint64 mainId, const QString &text);
    void setTranslateStatus(quint64 mainId, ChatInClassMessage::TranslateStatus status);
    void setGetAll(const ContactsInClassID &listId, bool isGetAll);

    void clear(bool clearSlaveClassList);
    void clearAllButCombined();

    QList<ContactsInClassID> getSlaveClassList() const;
    bool containsSlaveClass(const ContactsInClassID &id) const;
    bool resetSlaveClass(const QList<ContactsInClassID> &slaveClassList, InClassMessages &msgList, int msgId,
                         int count);

private:
    struct ChatInClassMessageList
    {
        bool isGetAll = false;
        InClassMessages messages;
    };

    /// The caller holds the write lock.
    void appendToList(const ContactsInClassID &key, const ChatInClassMessagePtr &msg);
    /// Calls `update(list, message)` for every entry of every list, under the write lock.
    template <typename Update>
    void updateEach(Update update);

    mutable QReadWriteLock m_slaveClassLock;
    QList<ContactsInClassID> m_slaveClassList;

    mutable QReadWriteLock m_messageLock;
    QMap<ContactsInClassID, ChatInClassMessageList> m_classMessageLists;
    /// Where the page ends that the current history request has put in front; 0 while there is none.
    quint32 m_frontPageTailMainId = 0;
};

} // namespace IxoChatEngine
