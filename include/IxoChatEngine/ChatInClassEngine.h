#pragma once

#include "IxoChatEngine/Export.h"
#include "async/Future.h"
#include "platform/common/ChatInClassMessage.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QReadWriteLock>
#include <QUrl>
#include <QVector>

#include <atomic>
#include <string>
#include <vector>

namespace IxoEngine {

/// The chat inside a live class, double-teacher classes with their slave classes included.
///
/// Call instance(), connect, initFileTransfer(), name the shown classes with resetSlaveClass(), and release()
/// at shut-down. Messages are kept in memory only: one list for each class, and a combined list under the
/// default id.
///
/// Threads: every slot may be called from any thread and runs there. What the server, a transfer or a timer
/// causes is emitted on "QThread-ChatInClassEngine", and receiveMsgInClass() on a worker thread. All argument
/// types of the signals are registered for queued connections.
///
/// Sending: a new message is stored, reaches the view through receiveMsgInClass(), and ends with
/// msgSendSuccess() or msgSendTimeout(), or with updateTransferStatus() when its image can't be sent. A
/// message goes to the class once: from its storing until that end a resend of it is refused, from any
/// thread and also from a receiver of receiveMsgInClass(), and so is every resend once it was delivered
/// (given its main id, whatever its status says), be that as the message handed in says, as one stored under
/// its local id does, or as the engine remembers of its acknowledgement (the latest 10,000), which covers a
/// copy whose stored message was cleared or dropped. After a time-out or a failure it may be resent. With \a
/// isLocalClassroom it is only stored and shown. \a flags and the slave ids address a double-teacher class;
/// among the ids, 0 stands for the combined list.
///
/// Answers: each answer of the server ends only the request that it answers, also when a message's local id
/// equals the main id of a message being recalled or hidden, and an answer to a message's earlier send never
/// ends its resend. A refused recall or hiding is given up. An answer that comes after its send timed out, or
/// after its recall or hiding was given up (at most 1,000 wait, the oldest leave first), changes nothing; so
/// does an answer to a request of an engine released since.
///
/// A null message: a slot that acts on the message it is given refuses a null one, with one warning in the
/// log. It returns -1, false or nothing, and sends, stores and emits nothing.
class IXO_CHAT_EXPORT ChatInClassEngine : public QObject
{
    Q_OBJECT

public:
    explicit ChatInClassEngine(QObject *parent = nullptr);
    ~ChatInClassEngine() override;

    /// The engine; the first call creates it and its thread. Never null. Construct the QCoreApplication
    /// first: without one the first call stops the process with a message that says so.
    static ChatInClassEngine *instance();
    /// Ends the engine's thread and destroys the engine. Not from one of its threads, and only when nobody
    /// uses the engine any more.
    static void release();

public Q_SLOTS:
    /// Sends a text. \a time is in seconds, and the time-out counts from it. Returns 0.
    virtual int sendTextMsgInClass(const ContactsInClassID &id, uint time, const QString &msg,
                                   const QString &courseName, bool isLocalClassroom = false) = 0;
    /// The same for a double-teacher class: only the lists that getRequestedSlaveClassList() names keep a
    /// copy. Takes the first 0 out of \a slaveClassIdVec. Returns -1 when that is empty, else 0.
    virtual int sendTextMsgInDoubleTeacherClass(const ContactsInClassID &id, uint time, const QString &msg,
                                                const QString &courseName, uchar flags,
                                                QVector<quint64> &slaveClassIdVec,
                                                bool isLocalClassroom = false) = 0;
    /// Sends a picture that is already shared on the cloud disk, with the file at \a url attached. \a fileId
    /// is the share and \a shareId its owner. Emits updateTrackSignal(). Returns 0, or -1 for a file that is
    /// no readable picture and for a double-teacher class without slave ids.
    virtual int sendImageInClass(const ContactsInClassID &id, const QUrl &url, qulonglong fileId,
                                 qulonglong shareId, uchar flags, QVector<quint64> &slaveClassIdVec,
                                 const QString &courseName, bool isInDoubleTeacherClass = false,
                                 bool isLocalClassroom = false) = 0;
    /// Uploads, shares and then sends the picture at \a url; updateTransferStatus() reports the steps.
    /// Returns 1 when the upload has started, 0 in a local classroom, and -1 as the other form does.
    virtual int sendImageInClass(const ContactsInClassID &id, const QUrl &url, uchar flags,
                                 QVector<quint64> &slaveClassIdVec, const QString &courseName,
                                 bool isInDoubleTeacherClass = false, bool isLocalClassroom = false) = 0;

    /// Recalls a message in a double-teacher class; recallChatMsg() follows if the server agrees.
    virtual void recallChatInClassMsg(const ContactsInClassID &id, const ChatInClassMessagePtr &msgPtr,
                                      uchar flags, QVector<quint64> &slaveClassIdVec) = 0;
    /// The same in a single class.
    virtual void recallChatInClassMsg(const ContactsInClassID &id, const ChatInClassMessagePtr &msgPtr) = 0;
    /// Hides a message in a double-teacher class when bit 0 of \a hidingFlags is set, else recovers it;
    /// deleteChatMsg() or recoverChatMsg() follows if the server agrees.
    virtual void hideShowChatInClassMsg(const ContactsInClassID &id, const ChatInClassMessagePtr &msgPtr,
                                        uchar hidingFlags, uchar flags,
                                        QVector<quint64> &slaveClassIdVec) = 0;
    /// The same in a single class.
    virtual void hideShowChatInClassMsg(const ContactsInClassID &id, const ChatInClassMessagePtr &msgPtr,
                                        uchar hidingFlags = 1) = 0;

    /// Sends a text again, with a fresh time-out, and emits resendMessageInClass(). Returns 0, or -1 and
    /// does nothing for a null message, a delivered one, or while the message is still on its way, as every
    /// resend does: from the storing of its send, or from a resend, until its end is stored, so that a
    /// resend from the slot that hears of a time-out or a failure goes out.
    virtual int resendChatInClassMsg(const ChatInClassMessagePtr &msgPtr) = 0;
    /// The same for a double-teacher class, without the signal. The ids go out as they are. Returns 0 or -1.
    virtual int resendMsgInDoubleTeacherClass(const ChatInClassMessagePtr &msgPtr,
                                              QVector<quint64> &vecSlaveClassID, uchar sendToMaster = 1) = 0;

    /// Translates the message whose main id is \a id; updateTranslateInClass() reports the start and the end.
    virtual void translateMessageInClass(qulonglong id, const QString &text, const QString &from,
                                         const QString &to) = 0;
    /// Stores whether that message shows its translation, and emits updateTranslateStatusInClass().
    virtual void setTranslateMessageStatusInClass(qulonglong id,
                                                  ChatInClassMessage::TranslateStatus status) = 0;
    /// Asks for the classes of a course; receiveCourseClass() answers.
    virtual void requestCourseClass(qulonglong courseId, qulonglong schoolId) = 0;

    /// Does clearAllGetMsgRequest() and empties every list; with \a clearSlaveClassList no class is shown any
    /// more.
    virtual void clearAllChatInClassMsg(bool clearSlaveClassList = true) = 0;
    /// Stops the hole checks and drops every list but the combined one.
    virtual void clearNotAllChatInClassMsg() = 0;
    /// Names the classes whose messages reach the view; the default id stands for all. \a msgList receives up
    /// to \a count (negative: all) messages of the first one that precede main id \a msgId (-1: the newest),
    /// oldest first. Returns whether that list holds its whole history. Without a class nothing changes.
    virtual bool resetSlaveClass(const QList<ContactsInClassID> &slaveClassList,
                                 QList<ChatInClassMessagePtr> &msgList, int msgId, int count) = 0;
    /// The classes that resetSlaveClass() named.
    virtual void getSlaveClass(QList<ContactsInClassID> &slaveClassList) = 0;
    /// The stored images of a class, oldest first.
    virtual void getAllChatInClassImageMsg(qulonglong classId, QList<ChatInClassMessagePtr> &msgList) = 0;

    /// Marks stored messages as recalled (\a key 100) or hidden (101) by \a opUID and deletes their image
    /// files. They are found by \a msgID or, when that is empty, by the last three arguments.
    virtual void updateChatInClassMsg(int key, const QString &msgID, qulonglong opUID, qulonglong sender,
                                      uint time, const QString &originalMsg) = 0;
    /// Applies what recallChatMsg(), deleteChatMsg() or recoverChatMsg() delivered: the target takes the
    /// flags, operator and ids of \a msg, and loses its image files unless it was recovered.
    virtual void updateChatInClassMsg(const ChatInClassMessagePtr &msg, uint targetMainId, uint targetSubId,
                                      qulonglong targetUid) = 0;
    /// Every stored copy of \a msg takes its flags, operator, ids and the keys of its extra, and counts as
    /// sent. A delivered copy keeps its ids when \a msg has none; a copy keeps its own "localPath" and
    /// "fileName", and merges the "transferState" of \a msg into its own, kind by kind.
    virtual void updateChatInClassMsg(const ChatInClassMessagePtr &msg) = 0;
    /// Every stored message with the sub id and sender of \a msg takes its flags and operator.
    virtual void updateChatInClassMsgOpInfo(const ChatInClassMessagePtr &msg) = 0;
    /// Every stored copy of a message takes \a status, and \a mainId if it was sent. A delivered copy (one
    /// with its main id) is never set back to sending or failed, nor given main id 0.
    virtual void updateChatInClassMsgStatus(qulonglong localId, uint mainId,
                                            ChatInClassMessage::SendStatus status) = 0;

    /// The user's folder of in-class images, created when missing.
    virtual QString getChatImageFolder() = 0;
    /// The folder of their thumbnails, created when missing.
    virtual QString getChatImageTinyFolder() = 0;
    /// The path of an image; empty for an id that is no plain file name.
    virtual QString getChatImageFile(const QString &imgUuid) = 0;
    /// The path of its thumbnail, under the same rule.
    virtual QString getChatImageThumbnail(const QString &imgUuid) = 0;
    /// Takes a local id that no message of the engine will get.
    virtual int getCurMsgIdInClass() = 0;

    /// Fetches the full image of a message; the three transfer signals report on it. Returns 0, -1 for a
    /// null message or an image id without a path, or the web proxy's refusal.
    virtual int imageDownload(const ChatInClassMessagePtr &msgPtr) = 0;
    /// Whether the message's file is being registered, shared or downloaded.
    virtual bool hasFileTransferTask(ChatInClassMessagePtr &msgPtr) = 0;
    /// Sends an image again that is shared already. Returns 0, or -1 for a null or delivered message, when
    /// its thumbnail can't be read or while the message is still on its way.
    virtual int resendEmoteMsgInClass(const ChatInClassMessagePtr &msgPtr, uchar flags,
                                      const QVector<quint64> &slaveClassIdVec,
                                      bool isInDoubleTeacherClass = false, bool isLocalClassroom = false) = 0;
    /// Takes up an image's send at the share. Returns 0, the web proxy's refusal, or -1 for a null or
    /// delivered message or while the message is still on its way.
    virtual int resendCloudFile(const ChatInClassMessagePtr &msgPtr, uchar flags,
                                const QVector<quint64> &slaveClassIdVec, bool isInDoubleTeacherClass = false,
                                bool isLocalClassroom = false) = 0;
    /// Takes up an image's send at the upload. Returns 1, or -1 for a null or delivered message or while the
    /// message is still on its way. An image file that can't be read fails the message after the call, with
    /// updateTransferStatus().
    virtual int resendLocalFile(const ChatInClassMessagePtr &msgPtr, uchar flags,
                                const QVector<quint64> &slaveClassIdVec, bool isInDoubleTeacherClass = false,
                                bool isLocalClassroom = false) = 0;

    /// Fetches the \a count records before main id \a lastMsgId (0: the newest) into the class's list, or
    /// with \a isGodClass into the combined one; replyChatInClassMsgList() answers. \a isCheckMsgHole repeats
    /// the request five times, for messages that reach the server late; \a isFillMsgHoleRequest marks such a
    /// repeat. Replies for another class than the one last asked for are dropped.
    virtual void getChatInClassMsgList(const ContactsInClassID &id, uint startTime, uint lastMsgId,
                                       uchar count, uchar identity, bool isGodClass = false,
                                       bool isCheckMsgHole = false, bool isFillMsgHoleRequest = false) = 0;
    /// Sets whether an existing list holds its whole history.
    virtual void updateIsGetAllMsgFlag(const ContactsInClassID &id, bool isGetAllMsg) = 0;
    /// Deletes the image file and the thumbnail of an image message.
    virtual void removeImage(const ChatInClassMessagePtr &msgPtr) = 0;
    /// Starts following the web proxy's file tasks. Call it once before images are sent or downloaded.
    virtual void initFileTransfer() = 0;
    /// Stops following them.
    virtual void releaseFileTransfer() = 0;
    /// Stops the hole checks and drops the replies to all history requests made so far.
    virtual void clearAllGetMsgRequest() = 0;

    /// Enters slave classes as ones whose messages were not requested yet.
    virtual void initSlaveClassIsRequestMsgMap(const QList<quint64> &slaveClassIdList) = 0;
    /// Forgets them all.
    virtual void clearSlaveClassIsRequestMsgMap() = 0;
    /// Sets whether the messages of a slave class were requested; one that was never entered is ignored.
    virtual void setSlaveClassIsRequestMsg(qulonglong slaveClassId, bool isRequest) = 0;
    /// Those of the given ids whose messages were requested, in the given order.
    virtual QList<quint64> getRequestedSlaveClassList(const QList<quint64> &slaveClassIdList) = 0;
    /// The slave classes of a class with the names of their courses; those without a name are left out. The
    /// future is settled on the engine's thread, and has no time-out.
    virtual ixo_async::Future<QList<QPair<ContactsInClassID, QString>>>
    requestSlaveClassList(qulonglong schoolId, qulonglong courseId, qulonglong classId) = 0;

    /// While enabled, only live messages of that class, and history by members of its course, are taken.
    virtual void enabledMsgFilter(bool isEnabled,
                                  const ContactsInClassID &contactsId = ContactsInClassID()) = 0;
    /// Appends the caller's tip to the lists of \a classIds. Nothing is emitted.
    virtual void addSilenceTipMsg(const QList<ContactsInClassID> &classIds,
                                  const ChatInClassMessagePtr &msgPtr) = 0;

Q_SIGNALS:
    /// New messages of the shown classes: at most five, at most every 100 ms. Own ones overtake the others.
    void receiveMsgInClass(const std::vector<ChatInClassMessagePtr> &msgs);
    /// For the client's own use: the engine never emits it.
    void receiveBoltTipMsgInClass(bool isBolt, bool bShowBoltMsg);
    /// resendChatInClassMsg() has sent the message with this local id.
    void resendMessageInClass(qulonglong msgId);
    /// For the client's own use: the engine never emits it.
    void foundSensitiveChatInClass(const std::string &msg);
    /// For the client's own use: the engine never emits it.
    void receiveImageInClass(const ContactsInClassID &id, const QString &imageId);
    /// \a dest is empty at the start, then the translation or the error text.
    void updateTranslateInClass(qulonglong id, ChatMessageTranslateState state, const QString &dest);
    /// Answers setTranslateMessageStatusInClass().
    void updateTranslateStatusInClass(qulonglong id, ChatInClassMessage::TranslateStatus status);
    /// A download has begun; \a fileName is the name to offer for saving.
    void updateTransferReady(const ChatInClassMessagePtr &msgPtr, const QString &fileName);
    /// The progress of a download, in bytes.
    void updateTransferProcess(const ChatInClassMessagePtr &msgPtr, const QString &speed,
                               const QString &remainingTime, qlonglong transferSize, qlonglong totalSize);
    /// The extra "transferState" or the send status of an image has changed; those two tell how it stands.
    void updateTransferStatus(const ChatInClassMessagePtr &msgPtr, int errorNo = 1);
    /// A message was recalled. \a msgPtr is the message itself after the user's own recall, else a tip. The
    /// store waits for updateChatInClassMsg().
    void recallChatMsg(const ChatInClassMessagePtr &msgPtr, uint targetMainId, uint targetSubId,
                       qulonglong targetUid);
    /// The same for a message that was hidden.
    void deleteChatMsg(const ChatInClassMessagePtr &msgPtr, uint targetMainId, uint targetSubId,
                       qulonglong targetUid);
    /// The same for a message that was recovered.
    void recoverChatMsg(const ChatInClassMessagePtr &msgPtr, uint targetMainId, uint targetSubId,
                        qulonglong targetUid);
    /// A send went unanswered, or was refused, 30 s ago. Copies in other lists wait for
    /// updateChatInClassMsgStatus().
    void msgSendTimeout(const ChatInClassMessagePtr &msgPtr, qulonglong localId);
    /// The server has taken a message and given it the main id \a msgId.
    void msgSendSuccess(const ChatInClassMessagePtr &msgPtr, qulonglong localId, uint msgId);
    /// Answers requestCourseClass().
    void receiveCourseClass(const QList<QPair<ContactsInClassID, QString>> &classId2NameList);
    /// A history page, oldest first; empty when the request failed. \a delCount records were no messages or
    /// were filtered out. \a syncMore marks the first reply to a request, \a isCheckMsgHole that repeats will
    /// follow it.
    void replyChatInClassMsgList(const ContactsInClassID &classId,
                                 const QList<ChatInClassMessagePtr> &msgList, uint lastMsgId, uchar count,
                                 uchar delCount, bool syncMore, bool isCheckMsgHole);
    /// A sub-group has no messages older than its first page.
    void pulledAllMsg(const ContactsInClassID &classId);
    /// For the client's own use: the engine never emits it.
    void getChatInClassMsgListError(const ContactsInClassID &id, uint lastMsgId);
    /// The user has sent something that the client's statistics count.
    void updateTrackSignal(const QString &msgType, const QString &uuid);

private Q_SLOTS:
    /// Runs on the engine's thread as that ends.
    virtual void threadFinished() = 0;

private:
    static std::atomic<ChatInClassEngine *> m_pInstance;
    static QThread *m_pThread;
    static QReadWriteLock m_lock;
};

} // namespace IxoEngine
