/*
 * Runs the chat of a live class: sending, resending, recalling, hiding, translating and paging
 * messages, and moving their images. The object ties together parts that do the work, with m_store
 * as the message state that many slots read and change. Its life has three stages: the constructor
 * wires timers and the translation signal, start() subscribes to server replies and sets the sweep
 * timer going, and stop() takes this down again. Slots given a null message do nothing, or answer
 * Refused or false where they return a result.
 */
#include "inclass/ChatInClassEngineImpl.h"

#include "inclass/SlaveClassLookup.h"
#include "listener/Listen.h"
#include "platform/webproxy/FileTransferManager.h"
#include "support/Intervals.h"
#include "support/Logging.h"
#include "support/NullMessage.h"
#include "transfer/ChatImageFiles.h"
#include "transfer/Translation.h"

namespace IxoChatEngine {

ChatInClassEngineImpl::ChatInClassEngineImpl()
{
    // The sweep length is read once, here; a later change to the intervals does not reach a timer
    // already set up.
    m_sendTimeoutTimer.setInterval(intervals().sweep);
    connect(&m_sendTimeoutTimer, &QTimer::timeout, this, &ChatInClassEngineImpl::onWaitThreadWorker);
    // The pager owns this timer, but its ticks come through this object, which hands them back in
    // onCheckMsgHoleWorker.
    connect(&m_pager.holeCheckTimer(), &QTimer::timeout, this, &ChatInClassEngineImpl::onCheckMsgHoleWorker);
    // The engine listens to its own signal. With Qt's automatic connection, an emit from another
    // thread becomes a queued call on this object's thread, while an emit from the same thread
    // runs the slot at once.
    connect(this, &ChatInClassEngineImpl::innerTranslateMessageInClass, this,
            &ChatInClassEngineImpl::onInnerTranslateMessageInClass);
}

void ChatInClassEngineImpl::start()
{
    listen<GetCourseClassList::Response>(this, &ChatInClassEngineImpl::onGetCourseClassList);
    listen<ReadableChatInClass::Response>(this, &ChatInClassEngineImpl::onReadableChatInClass);
    listen<HideRecoverChatInClass::Response>(this, &ChatInClassEngineImpl::onHideRecoverChatInClass);
    listen<RecallChatInClass::Response>(this, &ChatInClassEngineImpl::onRecallChatInClass);
    listen<AckChatInClassResponse>(this, &ChatInClassEngineImpl::onAckChatInClass);
    // A QTimer may only be started in the thread it lives in, and start() may be called from
    // another one, hence the post instead of a direct call.
    ixo_async::post(this, [this] { m_sendTimeoutTimer.start(); });
}

// Subscriptions end first, so that new replies do not reach the parts while they shut down. The
// timer is stopped directly and not by a post as in start(), so this has to run on the timer's own
// thread.
void ChatInClassEngineImpl::stop()
{
    endSubscriptions(this);
    m_guard.end();
    releaseFileTransfer();
    m_sendTimeoutTimer.stop();
    m_pager.stop();
    m_feed.stop();
}

int ChatInClassEngineImpl::sendTextMsgInClass(const ContactsInClassID &id, uint time, const QString &msg,
                                              const QString &courseName, bool isLocalClassroom)
{
    return m_sender.sendText({id, courseName, isLocalClassroom}, time, msg);
}

int ChatInClassEngineImpl::sendTextMsgInDoubleTeacherClass(const ContactsInClassID &id, uint time,
                                                           const QString &msg, const QString &courseName,
                                                           uchar flags, QVector<quint64> &slaveClassIdVec,
                                                           bool isLocalClassroom)
{
    // The braces do not follow the parameter order: isLocalClassroom comes last in the signature
    // but third here, and the literal true stands where sendImageInClass passes
    // isInDoubleTeacherClass. With flags 1 in a class that is not local, the result is {id,
    // courseName, false, true, 1}.
    return m_sender.sendDoubleTeacherText({id, courseName, isLocalClassroom, true, flags}, time, msg,
                                          slaveClassIdVec);
}

// The overload with fileId and shareId sends an image already in the cloud; the one without them
// starts from a local file. Choosing the wrong one changes the sending path, not just the
// arguments.
int ChatInClassEngineImpl::sendImageInClass(const ContactsInClassID &id, const QUrl &url, qulonglong fileId,
                                            qulonglong shareId, uchar flags,
                                            QVector<quint64> &slaveClassIdVec, const QString &courseName,
                                            bool isInDoubleTeacherClass, bool isLocalClassroom)
{
    return m_sender.sendCloudImage({id, courseName, isLocalClassroom, isInDoubleTeacherClass, flags}, url,
                                   fileId, shareId, slaveClassIdVec);
}

int ChatInClassEngineImpl::sendImageInClass(const ContactsInClassID &id, const QUrl &url, uchar flags,
                                            QVector<quint64> &slaveClassIdVec, const QString &courseName,
                                            bool isInDoubleTeacherClass, bool isLocalClassroom)
{
    return m_sender.sendLocalImage({id, courseName, isLocalClassroom, isInDoubleTeacherClass, flags}, url,
                                   slaveClassIdVec);
}

void ChatInClassEngineImpl::recallChatInClassMsg(const ContactsInClassID &id,
                                                 const ChatInClassMessagePtr &msgPtr, uchar flags,
                                                 QVector<quint64> &slaveClassIdVec)
{
    if (isNullMessage(msgPtr, lcInClass, __func__))
        return;
    // The braces bundle the flags and the slave classes into one target. The overload below leaves
    // it out, so the recall is made for id without naming any slave classes.
    m_outbox.recall(id, msgPtr, {flags, slaveClassIdVec});
}

void ChatInClassEngineImpl::recallChatInClassMsg(const ContactsInClassID &id,
                                                 const ChatInClassMessagePtr &msgPtr)
{
    if (isNullMessage(msgPtr, lcInClass, __func__))
        return;
    m_outbox.recall(id, msgPtr);
}

void ChatInClassEngineImpl::hideShowChatInClassMsg(const ContactsInClassID &id,
                                                   const ChatInClassMessagePtr &msgPtr, uchar hidingFlags,
                                                   uchar flags, QVector<quint64> &slaveClassIdVec)
{
    if (isNullMessage(msgPtr, lcInClass, __func__))
        return;
    // hidingFlags and flags are both uchar, so swapping them would compile. The first goes over on
    // its own as what to do to the message; the second belongs to the target, next to the slave
    // classes.
    m_outbox.hideOrRecover(id, msgPtr, hidingFlags, {flags, slaveClassIdVec});
}

void ChatInClassEngineImpl::hideShowChatInClassMsg(const ContactsInClassID &id,
                                                   const ChatInClassMessagePtr &msgPtr, uchar hidingFlags)
{
    if (isNullMessage(msgPtr, lcInClass, __func__))
        return;
    m_outbox.hideOrRecover(id, msgPtr, hidingFlags);
}

int ChatInClassEngineImpl::resendChatInClassMsg(const ChatInClassMessagePtr &msgPtr)
{
    if (isNullMessage(msgPtr, lcInClass, __func__))
        return InClassResult::Refused;
    return m_sender.resend(msgPtr);
}

int ChatInClassEngineImpl::resendMsgInDoubleTeacherClass(const ChatInClassMessagePtr &msgPtr,
                                                         QVector<quint64> &vecSlaveClassID,
                                                         uchar sendToMaster)
{
    if (isNullMessage(msgPtr, lcInClass, __func__))
        return InClassResult::Refused;
    // The signature lists the slave classes before sendToMaster, while the braces need them the
    // other way round.
    return m_sender.resendInDoubleTeacherClass(msgPtr, {sendToMaster, vecSlaveClassID});
}

void ChatInClassEngineImpl::translateMessageInClass(qulonglong id, const QString &text, const QString &from,
                                                    const QString &to)
{
    // The announcement must come first: when the caller is on the engine's own thread, the emit
    // below runs onInnerTranslateMessageInClass before it returns, and the request would otherwise
    // start unannounced.
    m_translator.announce(id);
    Q_EMIT innerTranslateMessageInClass(id, text, from, to);
}

void ChatInClassEngineImpl::setTranslateMessageStatusInClass(qulonglong id,
                                                             ChatInClassMessage::TranslateStatus status)
{
    m_translator.setStatus(id, status);
}

void ChatInClassEngineImpl::requestCourseClass(qulonglong courseId, qulonglong schoolId)
{
    m_courseClasses.requestCourseClass(courseId, schoolId);
}

void ChatInClassEngineImpl::clearAllChatInClassMsg(bool clearSlaveClassList)
{
    // Page requests are dropped before the store is emptied, so that paging for the old content
    // does not carry on over an empty store. clearSlaveClassList decides whether the list of slave
    // classes goes too.
    m_pager.clearAllGetMsgRequest();
    m_store.clear(clearSlaveClassList);
}

void ChatInClassEngineImpl::clearNotAllChatInClassMsg()
{
    // Milder than clearAllChatInClassMsg: only the hole checks stop, other page requests are left
    // alone, and the store keeps its combined messages.
    m_pager.stopHoleChecks();
    m_store.clearAllButCombined();
}

// The messages come back through msgList, with the store's result as the return value.
bool ChatInClassEngineImpl::resetSlaveClass(const QList<ContactsInClassID> &slaveClassList,
                                            QList<ChatInClassMessagePtr> &msgList, int msgId, int count)
{
    return m_store.resetSlaveClass(slaveClassList, msgList, msgId, count);
}

void ChatInClassEngineImpl::getSlaveClass(QList<ContactsInClassID> &slaveClassList)
{
    slaveClassList = m_store.getSlaveClassList();
}

void ChatInClassEngineImpl::getAllChatInClassImageMsg(qulonglong classId,
                                                      QList<ChatInClassMessagePtr> &msgList)
{
    msgList = m_store.getImageMessages(classId);
}

void ChatInClassEngineImpl::updateChatInClassMsg(int key, const QString &msgID, qulonglong opUID,
                                                 qulonglong sender, uint time, const QString &originalMsg)
{
    // The store applies the operation and returns the messages whose image files are to go, and
    // only then are the files removed. opUID travels outside the braces; it and sender are both
    // qulonglong, so an exchange of the two would not be noticed by the compiler.
    removeImageFiles(m_store.updateOperation(key, {msgID, sender, time, originalMsg}, opUID));
}

void ChatInClassEngineImpl::updateChatInClassMsg(const ChatInClassMessagePtr &msg, uint targetMainId,
                                                 uint targetSubId, qulonglong targetUid)
{
    if (isNullMessage(msg, lcInClass, __func__))
        return;
    // The target is found by main id, sub id and user together, and msg supplies the new state. As
    // above, the store's answer names the images to delete.
    removeImageFiles(m_store.updateTargetMessage(*msg, targetMainId, targetSubId, targetUid));
}

void ChatInClassEngineImpl::updateChatInClassMsg(const ChatInClassMessagePtr &msg)
{
    if (isNullMessage(msg, lcInClass, __func__))
        return;
    // Updates the entry only; unlike the overloads above, no image files are removed afterwards.
    m_store.updateMessage(*msg);
}

void ChatInClassEngineImpl::updateChatInClassMsgOpInfo(const ChatInClassMessagePtr &msg)
{
    if (isNullMessage(msg, lcInClass, __func__))
        return;
    m_store.updateOperatorInfo(*msg);
}

void ChatInClassEngineImpl::updateChatInClassMsgStatus(qulonglong localId, uint mainId,
                                                       ChatInClassMessage::SendStatus status)
{
    m_store.updateSendStatus(localId, mainId, status);
}

QString ChatInClassEngineImpl::getChatImageFolder()
{
    // The image helpers use the shared inClassImages object and not a member, so their answers do
    // not depend on this engine's state.
    return inClassImages.getChatImageFolder();
}

QString ChatInClassEngineImpl::getChatImageTinyFolder()
{
    return inClassImages.getChatImageTinyFolder();
}

QString ChatInClassEngineImpl::getChatImageFile(const QString &imgUuid)
{
    return inClassImages.getChatImageFile(imgUuid);
}

QString ChatInClassEngineImpl::getChatImageThumbnail(const QString &imgUuid)
{
    return inClassImages.getChatImageThumbnail(imgUuid);
}

int ChatInClassEngineImpl::getCurMsgIdInClass()
{
    // Despite the name, the value comes from nextInClassLocalId. Treat a call as taking an id for
    // a new message, not as a look at the latest one.
    return nextInClassLocalId();
}

int ChatInClassEngineImpl::imageDownload(const ChatInClassMessagePtr &msgPtr)
{
    if (isNullMessage(msgPtr, lcInClass, __func__))
        return InClassResult::Refused;
    return m_transfers.imageDownload(msgPtr);
}

bool ChatInClassEngineImpl::hasFileTransferTask(ChatInClassMessagePtr &msgPtr)
{
    // False stands for two cases, a null message and a message without a transfer task; the &&
    // keeps null away from m_transfers.
    return !isNullMessage(msgPtr, lcInClass, __func__) && m_transfers.hasFileTransferTask(msgPtr);
}

int ChatInClassEngineImpl::resendEmoteMsgInClass(const ChatInClassMessagePtr &msgPtr, uchar flags,
                                                 const QVector<quint64> &slaveClassIdVec,
                                                 bool isInDoubleTeacherClass, bool isLocalClassroom)
{
    if (isNullMessage(msgPtr, lcInClass, __func__))
        return InClassResult::Refused;
    // The two bools swap places compared with the signature, and the compiler would accept either
    // order. For flags 2 in a double-teacher class that is not local, the braces hold {false,
    // true, 2, slaveClassIdVec, msgPtr}. resendCloudFile and resendLocalFile fill theirs in the
    // same order.
    return m_sender.resendEmote({isLocalClassroom, isInDoubleTeacherClass, flags, slaveClassIdVec, msgPtr});
}

int ChatInClassEngineImpl::resendCloudFile(const ChatInClassMessagePtr &msgPtr, uchar flags,
                                           const QVector<quint64> &slaveClassIdVec,
                                           bool isInDoubleTeacherClass, bool isLocalClassroom)
{
    if (isNullMessage(msgPtr, lcInClass, __func__))
        return InClassResult::Refused;
    return m_sender.resendCloudFile(
        {isLocalClassroom, isInDoubleTeacherClass, flags, slaveClassIdVec, msgPtr});
}

int ChatInClassEngineImpl::resendLocalFile(const ChatInClassMessagePtr &msgPtr, uchar flags,
                                           const QVector<quint64> &slaveClassIdVec,
                                           bool isInDoubleTeacherClass, bool isLocalClassroom)
{
    if (isNullMessage(msgPtr, lcInClass, __func__))
        return InClassResult::Refused;
    return m_sender.resendLocalFile(
        {isLocalClassroom, isInDoubleTeacherClass, flags, slaveClassIdVec, msgPtr});
}

void ChatInClassEngineImpl::getChatInClassMsgList(const ContactsInClassID &id, uint startTime, uint lastMsgId,
                                                  uchar count, uchar identity, bool isGodClass,
                                                  bool isCheckMsgHole, bool isFillMsgHoleRequest)
{
    const InClassPageQuery query{id, startTime, lastMsgId, count, identity};
    // A request that fills a hole is sent as a single query, and isGodClass and isCheckMsgHole are
    // ignored for it. Any other call goes through start() with both values. So with
    // isFillMsgHoleRequest and isCheckMsgHole both true, no further hole check is asked for.
    if (isFillMsgHoleRequest)
        m_pager.send(query);
    else
        m_pager.start(query, isGodClass, isCheckMsgHole);
}

void ChatInClassEngineImpl::updateIsGetAllMsgFlag(const ContactsInClassID &id, bool isGetAllMsg)
{
    m_store.setGetAll(id, isGetAllMsg);
}

void ChatInClassEngineImpl::removeImage(const ChatInClassMessagePtr &msgPtr)
{
    if (isNullMessage(msgPtr, lcInClass, __func__))
        return;
    // The braces make a list of one for the helper that the update slots also use. Only files are
    // removed; the message stays in m_store.
    removeImageFiles({msgPtr});
}

// The manager is shared and may emit from elsewhere, so queued connections bring its progress and
// results to this object's thread. Call this once between releases: a second call would double
// each connection, and every update would then be handled twice.
void ChatInClassEngineImpl::initFileTransfer()
{
    FileTransferManager *manager = FileTransferManager::instance();
    connect(manager, &FileTransferManager::transferReady, this, &ChatInClassEngineImpl::onTransferReady,
            Qt::QueuedConnection);
    connect(manager, &FileTransferManager::updateProcess, this, &ChatInClassEngineImpl::onFileTransferUpdate,
            Qt::QueuedConnection);
    connect(manager, &FileTransferManager::updateStatus, this,
            &ChatInClassEngineImpl::onFileTransferTaskFinish, Qt::QueuedConnection);
}

// Mirrors the connections made in initFileTransfer, and a connection added there needs its
// disconnect here. stop() may call this even if nothing was connected, as disconnect then simply
// returns false. A queued call posted before the disconnect can still arrive afterwards.
void ChatInClassEngineImpl::releaseFileTransfer()
{
    FileTransferManager *manager = FileTransferManager::instance();
    disconnect(manager, &FileTransferManager::transferReady, this, &ChatInClassEngineImpl::onTransferReady);
    disconnect(manager, &FileTransferManager::updateProcess, this,
               &ChatInClassEngineImpl::onFileTransferUpdate);
    disconnect(manager, &FileTransferManager::updateStatus, this,
               &ChatInClassEngineImpl::onFileTransferTaskFinish);
}

void ChatInClassEngineImpl::clearAllGetMsgRequest()
{
    // Drops the page requests but leaves the messages in the store, unlike clearAllChatInClassMsg.
    m_pager.clearAllGetMsgRequest();
}

void ChatInClassEngineImpl::initSlaveClassIsRequestMsgMap(const QList<quint64> &slaveClassIdList)
{
    // The flags kept here belong to m_slaveClasses and are apart from the slave class list in
    // m_store, so clearing one does not clear the other.
    m_slaveClasses.init(slaveClassIdList);
}

void ChatInClassEngineImpl::clearSlaveClassIsRequestMsgMap()
{
    m_slaveClasses.clear();
}

void ChatInClassEngineImpl::setSlaveClassIsRequestMsg(qulonglong slaveClassId, bool isRequest)
{
    m_slaveClasses.set(slaveClassId, isRequest);
}

QList<quint64> ChatInClassEngineImpl::getRequestedSlaveClassList(const QList<quint64> &slaveClassIdList)
{
    return m_slaveClasses.getRequestedSlaveClassList(slaveClassIdList);
}

// The classes come as a future, so the lookup need not be finished when this returns; this object
// is handed along as the lookup's context.
ixo_async::Future<NamedClasses>
ChatInClassEngineImpl::requestSlaveClassList(qulonglong schoolId, qulonglong courseId, qulonglong classId)
{
    return lookUpSlaveClasses(this, schoolId, courseId, classId);
}

void ChatInClassEngineImpl::enabledMsgFilter(bool isEnabled, const ContactsInClassID &contactsId)
{
    m_filter.set(isEnabled, contactsId);
}

void ChatInClassEngineImpl::addSilenceTipMsg(const QList<ContactsInClassID> &classIds,
                                             const ChatInClassMessagePtr &msgPtr)
{
    if (isNullMessage(msgPtr, lcInClass, __func__))
        return;
    // One shared message goes to all the listed classes and no copies are made in this slot, so a
    // change to it by the caller may show in each of them.
    m_store.addMessageToClasses(classIds, msgPtr);
}

bool ChatInClassEngineImpl::generateChatImage(const QString &imageId, const QUrl &url, bool onlyThumbnail)
{
    return inClassImages.generateChatImage(imageId, url, onlyThumbnail);
}

bool ChatInClassEngineImpl::localSaveThumbnail(const QString &thumbnailPath, QImage &image, int quality)
{
    // The qualifier picks the free function in the namespace. Without it the member would call
    // itself with the same three arguments and never end.
    return IxoChatEngine::localSaveThumbnail(thumbnailPath, image, quality);
}

void ChatInClassEngineImpl::onReadableChatInClass(
    const std::shared_ptr<ReadableChatInClass::Response> &response)
{
    m_receiver.onReadableChatInClass(*response);
}

void ChatInClassEngineImpl::onHideRecoverChatInClass(
    const std::shared_ptr<HideRecoverChatInClass::Response> &response)
{
    m_receiver.onHideRecoverChatInClass(*response);
}

void ChatInClassEngineImpl::onRecallChatInClass(const std::shared_ptr<RecallChatInClass::Response> &response)
{
    m_receiver.onRecallChatInClass(*response);
}

void ChatInClassEngineImpl::onAckChatInClass(const std::shared_ptr<AckChatInClassResponse> &response)
{
    // Acknowledgements go to m_acks, the part that the sweep timer also drives, while the other
    // message replies go to m_receiver.
    m_acks.onAckChatInClass(*response);
}

void ChatInClassEngineImpl::onInnerTranslateMessageInClass(qulonglong localID, const QString &text,
                                                           const QString &from, const QString &to)
{
    // The translator's request is not told which message it serves. The lambda keeps localID by
    // value and adds it again when the answer comes, so an answer for message 7 ends as finish(7,
    // ...). It also holds this, which must outlive the request.
    m_translator.request(
        text, from, to,
        [this, localID](const QString &dest, int networkError, int errorNo, const QString &errorString) {
            onTranslateFinished(InClassTranslationSource, localID, dest, networkError, errorNo, errorString);
        });
}

void ChatInClassEngineImpl::onTranslateFinished(const QString &src, const QVariant &data, const QString &dest,
                                                int networkError, int errorNo, const QString &)
{
    // Results under another source tag are ignored, because data is read as a message id and means
    // one only for this source. toULongLong undoes the wrapping done in the callback; a value that
    // cannot be converted would give 0.
    if (src == InClassTranslationSource)
        m_translator.finish(data.toULongLong(), dest, networkError, errorNo);
}

void ChatInClassEngineImpl::onTransferReady(const QString &taskId, const QString &fileName)
{
    m_transfers.onTransferReady(taskId, fileName);
}

void ChatInClassEngineImpl::onFileTransferUpdate(const QString &taskId, const QString &speed,
                                                 const QString &remainingTime, qlonglong transferSize,
                                                 qlonglong totalSize)
{
    m_transfers.onFileTransferUpdate(taskId, speed, remainingTime, transferSize, totalSize);
}

// The unnamed int is part of the updateStatus signal and has to stay in the signature for the
// connection, but only errorNo is passed on.
void ChatInClassEngineImpl::onFileTransferTaskFinish(const QString &taskId, FileTransferStatus transferStatus,
                                                     const QJsonObject &jsonData, int, int errorNo)
{
    m_transfers.onFileTransferTaskFinish(taskId, transferStatus, jsonData, errorNo);
}

void ChatInClassEngineImpl::onGetCourseClassList(
    const std::shared_ptr<GetCourseClassList::Response> &response)
{
    m_courseClasses.onGetCourseClassList(*response);
}

void ChatInClassEngineImpl::onWaitThreadWorker()
{
    // Runs on each tick of m_sendTimeoutTimer, so an overdue send is noticed at the next sweep and
    // not at the exact moment its time runs out.
    m_acks.onWaitThreadWorker();
}

void ChatInClassEngineImpl::onCheckMsgHoleWorker()
{
    m_pager.onCheckMsgHoleWorker();
}

int ChatInClassEngineImpl::sendEmoteMsgInClass(ImageTransferMsgInfo &imageTransferMsg)
{
    // The first send of an emote starts in m_transfers, whereas resendEmoteMsgInClass goes through
    // m_sender. The argument is a non-const reference, so the caller's struct can be changed by
    // the call.
    return m_transfers.sendEmoteMsgInClass(imageTransferMsg);
}

} // namespace IxoChatEngine
