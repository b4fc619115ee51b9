/*
 * Serves the session side of ChatEngineImpl: opening main and floating chats, reading and editing
 * stored messages, and keeping the session list, its server indexes and its unread counts. The
 * central state is m_store, which many slots use directly, while others go through a part such as
 * m_sessionList, m_storedMessages or m_classQueries that adds its own steps. When two slots look
 * alike, the part they call is what tells them apart. Results come back as return values or
 * through non-const reference parameters.
 */
#include "engine/ChatEngineImpl.h"

#include "support/Logging.h"
#include "support/NullMessage.h"

namespace IxoChatEngine {

void ChatEngineImpl::chatWith(const ClusterID &id, const ClusterID &oldId)
{
    m_chatOpener.chatWith(id, oldId);
}

void ChatEngineImpl::floatChatWith(const ClusterID &id)
{
    m_chatOpener.floatChatWith(id);
}

// Opening a floating chat goes through m_chatOpener, but closing acts directly on the store's
// floating entry.
void ChatEngineImpl::closeFloatChatWith(const ClusterID &id)
{
    m_store.openChats().floating.close(id);
}

bool ChatEngineImpl::isChatWith(const ClusterID &id)
{
    return m_store.isChatWith(id);
}

bool ChatEngineImpl::isFloatChatWith(const ClusterID &id)
{
    return m_store.isFloatChatWith(id);
}

// Main and floating chats keep separate blocking flags. For a cluster open in both, setting this
// one leaves the answer of isFloatChatBlocking as it was.
void ChatEngineImpl::setBlocking(const ClusterID &id, bool isBlocking)
{
    m_store.openChats().main.setBlocking(id, isBlocking);
}

bool ChatEngineImpl::isBlocking(const ClusterID &id)
{
    return m_store.openChats().main.isBlocking(id);
}

void ChatEngineImpl::setFloatChatBlocking(const ClusterID &id, bool isBlocking)
{
    m_store.openChats().floating.setBlocking(id, isBlocking);
}

bool ChatEngineImpl::isFloatChatBlocking(const ClusterID &id)
{
    return m_store.openChats().floating.isBlocking(id);
}

void ChatEngineImpl::setCurrentSelectedTab(int tabIndex)
{
    // Stored without a range check: a value such as -1 is handed back as it is by
    // getCurrentSelectedTab.
    m_store.openChats().selectedTab = tabIndex;
}

int ChatEngineImpl::getCurrentSelectedTab()
{
    return m_store.openChats().selectedTab;
}

void ChatEngineImpl::requestCourseClass(qulonglong courseId, qulonglong schoolId)
{
    m_classQueries.requestCourseClass(courseId, schoolId);
}

void ChatEngineImpl::clearAllChatMessgeInClass()
{
    m_store.inClass().clearAllChatMessgeInClass();
}

void ChatEngineImpl::clearNotAllChatMessgeInClass()
{
    m_store.inClass().clearNotAllChatMessgeInClass();
}

// listMsg is a non-const reference and can carry messages back to the caller, while listClassId
// only goes in.
void ChatEngineImpl::resetSubscribe(const QList<ContactsID> &listClassId, QList<ChatMessage> &listMsg,
                                    int msgId, int count)
{
    m_store.inClass().resetSubscribe(listClassId, listMsg, msgId, count);
}

void ChatEngineImpl::getSubscribe(QList<ContactsID> &listSubscriber)
{
    // The assignment replaces the caller's list, so whatever it held before the call is lost and
    // not added to.
    listSubscriber = m_store.inClass().getSubscribe();
}

void ChatEngineImpl::getAllImageMsgInClass(qulonglong classId, QList<ChatMessage> &listMsg)
{
    listMsg = m_store.inClass().getAllImageMsgInClass(classId);
}

// Takes a complete message and writes it to the in-class store. The overload below takes the
// single values of an operation and goes through m_classQueries instead.
void ChatEngineImpl::updateChatMsgInClass(const ChatMessage &msg)
{
    m_store.inClass().updateChatMsgInClass(msg);
}

void ChatEngineImpl::updateChatMsgInClass(int key, const QString &msgID, qulonglong opUID, qulonglong sender,
                                          int time, const QString &originalMsg)
{
    m_classQueries.updateChatMsgInClass(key, msgID, opUID, sender, time, originalMsg);
}

// The type of the third argument alone picks between the two overloads. With 20 and 500 as int
// literals, 20 is taken as limit and 500 as lastMsgID; with 20ULL the same call becomes a query
// from message 20 to message 500. A plain unsigned value such as 20u fits neither better and does
// not compile.
bool ChatEngineImpl::queryChatMsgs(const ClusterID &id, std::vector<ChatMsgPtr> &listMsg, int limit,
                                   qulonglong lastMsgID)
{
    return m_storedMessages.queryChatMsgs(id, listMsg, limit, lastMsgID);
}

bool ChatEngineImpl::queryChatMsgs(const ClusterID &id, std::vector<ChatMsgPtr> &listMsg, qulonglong srcMsgID,
                                   qulonglong destMsgID)
{
    return m_storedMessages.queryChatMsgs(id, listMsg, srcMsgID, destMsgID);
}

// The message comes back through msg, so the return value has to be checked before msg is used.
bool ChatEngineImpl::getChatMsgByLocalID(const ClusterID &id, qulonglong localID, ChatMsgPtr &msg)
{
    return m_store.getChatMsgByLocalID(id, localID, msg);
}

bool ChatEngineImpl::getBizChatMsgByLocalID(const ClusterID &id, qulonglong localID, ChatMsgPtr &msg)
{
    return m_store.getBizChatMsgByLocalID(id, localID, msg);
}

bool ChatEngineImpl::getChatMsgByMsgID(const ClusterID &id, qulonglong msgID, ChatMsgPtr &msg)
{
    return m_store.getChatMsgByMsgID(id, msgID, msg);
}

bool ChatEngineImpl::getChatMsgByNoticeContentID(const ClusterID &id, qulonglong contentID, ChatMsgPtr &msg)
{
    return m_store.getChatMsgByNoticeContentID(id, contentID, msg);
}

bool ChatEngineImpl::getLastChatMsg(const ClusterID &id, ChatMsgPtr &msgPtr)
{
    return m_store.getLastChatMsg(id, msgPtr);
}

// The total comes from m_sessionList, whereas the count for a single cluster is read from the
// store.
int ChatEngineImpl::getAllUnreadCount()
{
    return m_sessionList.getAllUnreadCount();
}

int ChatEngineImpl::getUnreadCount(const ClusterID &id)
{
    return m_store.getUnreadCount(id);
}

bool ChatEngineImpl::clearAllChatMessage()
{
    return m_storedMessages.clearAllChatMessage();
}

bool ChatEngineImpl::deleteMessage(const ChatMsgPtr &msgPtr)
{
    if (!isNullMessage(msgPtr, lcEngine, __func__))
        m_storedMessages.deleteMessage(msgPtr);
    // The result is true in every case, a null message included, so it does not tell whether
    // anything was deleted. setIsPlayedStatus answers in the same way.
    return true;
}

bool ChatEngineImpl::setIsPlayedStatus(ChatMsgPtr &msgPtr, bool bPlayed)
{
    if (!isNullMessage(msgPtr, lcEngine, __func__))
        m_storedMessages.setIsPlayedStatus(msgPtr, bPlayed);
    return true;
}

bool ChatEngineImpl::updateChatMsgExtra(const ChatMsgPtr &msgPtr)
{
    // Here null gives false, unlike the two slots above. The && stops at the null test, so the
    // store is called with real messages only.
    return !isNullMessage(msgPtr, lcEngine, __func__) && m_store.updateChatMsgExtra(msgPtr);
}

// Changes a single value, named by objName, of the message with this local id; no message object
// is needed.
bool ChatEngineImpl::updateChatMsgExtra(const ClusterID &id, qulonglong localId, const QString &objName,
                                        const QVariant &value)
{
    return m_store.updateChatMsgExtra(id, localId, objName, value);
}

bool ChatEngineImpl::updateChatMsgContent(const ClusterID &id, qulonglong localId, const QString &objName,
                                          const QVariant &value)
{
    return m_store.updateChatMsgContent(id, localId, objName, value);
}

void ChatEngineImpl::getSessions(Sessions &sessions)
{
    // Overwrites the caller's variable with the list as it is now; later changes to the list need
    // a new call.
    sessions = m_sessionList.getSessions();
}

SessionPtr ChatEngineImpl::findSession(const ClusterID &id)
{
    return m_store.findSession(id);
}

void ChatEngineImpl::hideSession(const ClusterID &id)
{
    m_sessionList.hideSession(id);
}

SessionPtr ChatEngineImpl::showSession(const ClusterID &id)
{
    return m_store.showSession(id);
}

void ChatEngineImpl::processHideSession(const ClusterID &id)
{
    m_sessionList.processHideSession(id);
}

void ChatEngineImpl::onDelCluster(const std::vector<ClusterID> &ids)
{
    m_sessionSync.onDelCluster(ids);
}

void ChatEngineImpl::updateSvrIndex(const ClusterID &id, qulonglong msgID)
{
    m_sessionList.updateSvrIndex(id, msgID);
}

// Calls the store directly, where updateSvrIndex goes through m_sessionList. The two are not
// interchangeable, although the store's method bears the other slot's name.
void ChatEngineImpl::updateLocalSvrIndex(const ClusterID &id, qulonglong msgID)
{
    m_store.updateSvrIndex(id, msgID);
}

void ChatEngineImpl::updateTopMsg(const ClusterID &id, qulonglong topMsgID)
{
    m_store.updateTopMsg(id, topMsgID);
}

void ChatEngineImpl::updateUnreadCount(const ClusterID &id, uint count)
{
    m_sessionList.updateUnreadCount(id, count);
}

void ChatEngineImpl::setIsMentionMe(const ClusterID &id, bool isMentionMe)
{
    m_sessionList.setIsMentionMe(id, isMentionMe);
}

void ChatEngineImpl::requestMentions(const ClusterID &id, qulonglong msgIDIndex)
{
    m_sessionList.requestMentions(id, msgIDIndex);
}

int ChatEngineImpl::getCurMsgIdInClass()
{
    // Called on the class and not on m_classQueries, so the number does not depend on this engine
    // object.
    return ClassQueries::getCurMsgIdInClass();
}

void ChatEngineImpl::getClusterAssistantEvaInfo(const ClusterID &id, qulonglong msgId,
                                                AssistantEvaluateInfoPtr &info)
{
    m_evaluations.getClusterAssistantEvaInfo(id, msgId, info);
}

void ChatEngineImpl::updateClusterAssistantEvaInfo(const AssistantEvaluateInfoPtr &info)
{
    m_evaluations.updateClusterAssistantEvaInfo(info);
}

void ChatEngineImpl::requestSessionsLatestChatMsgs(QList<SessionPtr> &sessionList)
{
    // The requests are only enqueued and nothing is returned, so a caller cannot count on the
    // messages being there once this call ends.
    m_latestMessages.enqueueLatestChatMsgRequests(sessionList);
}

} // namespace IxoChatEngine
