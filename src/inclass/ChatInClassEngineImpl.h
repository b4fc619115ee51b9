/*
 * Public slots take the host's calls, and private slots take server responses, transfer progress
 * and translation results, so that both directions meet in one object living on the engine's
 * thread. The work is split among member parts that hold references to the engine and to one
 * another. They share one message store, one acknowledgement tracker and one set of resend claims,
 * so what one part records the others see. The object is constructed first, then moved to its
 * thread, then started with start(), and stop() ends its use there.
 */
#pragma once

#include "IxoChatEngine/ChatInClassEngine.h"
#include "inclass/ChatInClassMessageStore.h"
#include "inclass/InClassAckTracker.h"
#include "inclass/InClassCourseClasses.h"
#include "inclass/InClassFeed.h"
#include "inclass/InClassFilter.h"
#include "inclass/InClassOutbox.h"
#include "inclass/InClassPager.h"
#include "inclass/InClassReceiver.h"
#include "inclass/InClassSender.h"
#include "inclass/InClassTransfers.h"
#include "inclass/InClassTranslator.h"
#include "inclass/SlaveClassRequestMap.h"
#include "support/LifetimeGuard.h"
#include "transfer/Thumbnails.h"

#include <QJsonObject>

namespace IxoChatEngine {

/// Owns and wires the parts of the in-class engine, and forwards to them.
class ChatInClassEngineImpl final : public ChatInClassEngine
{
    Q_OBJECT

public:
    // The parts are built by the member initialisers below, before the constructor's body runs.
    // Many receive a reference to this engine at that point: they may keep it, but must not use it
    // to reach members declared after them, which don't exist yet.
    ChatInClassEngineImpl();

    /// Once the engine has moved to its thread: subscribes to the server and starts the sweep.
    void start();
    /// The last call on the engine's thread: nothing reaches the engine after it.
    void stop();

Q_SIGNALS:
    /// Takes a translation to the engine's thread.
    void innerTranslateMessageInClass(qulonglong id, const QString &text, const QString &from,
                                      const QString &to);

    // The facade's slots again, with the two picture slots among them: the layout of this meta-object.
public Q_SLOTS:
    // Default arguments are taken from the static type of the caller's pointer, not from the
    // object. The defaults repeated on these overrides therefore have to equal those of the
    // facade, or the same call would mean different things through the two classes.
    int sendTextMsgInClass(const ContactsInClassID &id, uint time, const QString &msg,
                           const QString &courseName, bool isLocalClassroom = false) override;
    // The class ids come by non-const reference, so a caller has to pass a named vector and can't
    // pass a temporary one.
    int sendTextMsgInDoubleTeacherClass(const ContactsInClassID &id, uint time, const QString &msg,
                                        const QString &courseName, uchar flags,
                                        QVector<quint64> &slaveClassIdVec,
                                        bool isLocalClassroom = false) override;
    int sendImageInClass(const ContactsInClassID &id, const QUrl &url, uchar flags,
                         QVector<quint64> &slaveClassIdVec, const QString &courseName,
                         bool isInDoubleTeacherClass = false, bool isLocalClassroom = false) override;
    // This overload differs from the one above in its two ids after the url. A call can't be
    // ambiguous between them: the fourth argument is a vector there and a number here, and neither
    // converts to the other.
    int sendImageInClass(const ContactsInClassID &id, const QUrl &url, qulonglong fileId, qulonglong shareId,
                         uchar flags, QVector<quint64> &slaveClassIdVec, const QString &courseName,
                         bool isInDoubleTeacherClass = false, bool isLocalClassroom = false) override;
    void recallChatInClassMsg(const ContactsInClassID &id, const ChatInClassMessagePtr &msgPtr, uchar flags,
                              QVector<quint64> &slaveClassIdVec) override;
    void recallChatInClassMsg(const ContactsInClassID &id, const ChatInClassMessagePtr &msgPtr) override;
    void hideShowChatInClassMsg(const ContactsInClassID &id, const ChatInClassMessagePtr &msgPtr,
                                uchar hidingFlags, uchar flags, QVector<quint64> &slaveClassIdVec) override;
    // A call with just the id and the message resolves to this overload, since the one above has
    // no defaults, and it then hides the message through InClassHideFlag.
    void hideShowChatInClassMsg(const ContactsInClassID &id, const ChatInClassMessagePtr &msgPtr,
                                uchar hidingFlags = InClassHideFlag) override;
    int resendChatInClassMsg(const ChatInClassMessagePtr &msgPtr) override;
    int resendMsgInDoubleTeacherClass(const ChatInClassMessagePtr &msgPtr, QVector<quint64> &vecSlaveClassID,
                                      uchar sendToMaster = 1) override;
    void translateMessageInClass(qulonglong id, const QString &text, const QString &from,
                                 const QString &to) override;
    void setTranslateMessageStatusInClass(qulonglong id, ChatInClassMessage::TranslateStatus status) override;
    void requestCourseClass(qulonglong courseId, qulonglong schoolId) override;
    // ChatInClassMessageStore::clear() takes the same flag: true also empties the list of slave
    // classes, false leaves that list and drops the messages alone.
    void clearAllChatInClassMsg(bool clearSlaveClassList = true) override;
    void clearNotAllChatInClassMsg() override;
    // In the store's method of this name the result doesn't tell success: it says whether the
    // first class's list is known to reach back to the start of its history. The messages come
    // back through msgList, whose former content is lost.
    bool resetSlaveClass(const QList<ContactsInClassID> &slaveClassList,
                         QList<ChatInClassMessagePtr> &msgList, int msgId, int count) override;
    void getSlaveClass(QList<ContactsInClassID> &slaveClassList) override;
    void getAllChatInClassImageMsg(qulonglong classId, QList<ChatInClassMessagePtr> &msgList) override;
    void updateChatInClassMsg(const ChatInClassMessagePtr &msg) override;
    void updateChatInClassMsgOpInfo(const ChatInClassMessagePtr &msg) override;
    // The store ignores a local id of 0 here, and doesn't let a late failure overwrite a delivered
    // message.
    void updateChatInClassMsgStatus(qulonglong localId, uint mainId,
                                    ChatInClassMessage::SendStatus status) override;
    // In the store's updateTargetMessage(), which takes the same arguments, a targetMainId of 0
    // means that the message is sought by its description instead of by sub id and sender.
    void updateChatInClassMsg(const ChatInClassMessagePtr &msg, uint targetMainId, uint targetSubId,
                              qulonglong targetUid) override;
    // The arguments after key describe a message without its local id. The store's counterpart is
    // updateOperation(), where key tells a recall from a hiding.
    void updateChatInClassMsg(int key, const QString &msgID, qulonglong opUID, qulonglong sender, uint time,
                              const QString &originalMsg) override;
    // In the store this flag affects a list that exists already; it doesn't create one for an
    // unknown id.
    void updateIsGetAllMsgFlag(const ContactsInClassID &id, bool isGetAllMsg) override;
    QString getChatImageFolder() override;
    QString getChatImageTinyFolder() override;
    QString getChatImageFile(const QString &imgUuid) override;
    QString getChatImageThumbnail(const QString &imgUuid) override;
    bool generateChatImage(const QString &imageId, const QUrl &url, bool onlyThumbnail = false);
    bool localSaveThumbnail(const QString &thumbnailPath, QImage &image, int quality = defaultJpegQuality);
    int getCurMsgIdInClass() override;
    int imageDownload(const ChatInClassMessagePtr &msgPtr) override;
    bool hasFileTransferTask(ChatInClassMessagePtr &msgPtr) override;
    int resendEmoteMsgInClass(const ChatInClassMessagePtr &msgPtr, uchar flags,
                              const QVector<quint64> &slaveClassIdVec, bool isInDoubleTeacherClass = false,
                              bool isLocalClassroom = false) override;
    int resendCloudFile(const ChatInClassMessagePtr &msgPtr, uchar flags,
                        const QVector<quint64> &slaveClassIdVec, bool isInDoubleTeacherClass = false,
                        bool isLocalClassroom = false) override;
    int resendLocalFile(const ChatInClassMessagePtr &msgPtr, uchar flags,
                        const QVector<quint64> &slaveClassIdVec, bool isInDoubleTeacherClass = false,
                        bool isLocalClassroom = false) override;
    void getChatInClassMsgList(const ContactsInClassID &id, uint startTime, uint lastMsgId, uchar count,
                               uchar identity, bool isGodClass = false, bool isCheckMsgHole = false,
                               bool isFillMsgHoleRequest = false) override;
    void removeImage(const ChatInClassMessagePtr &msgPtr) override;
    void clearAllGetMsgRequest() override;
    void initSlaveClassIsRequestMsgMap(const QList<quint64> &slaveClassIdList) override;
    void clearSlaveClassIsRequestMsgMap() override;
    void setSlaveClassIsRequestMsg(qulonglong slaveClassId, bool isRequest) override;
    QList<quint64> getRequestedSlaveClassList(const QList<quint64> &slaveClassIdList) override;
    void initFileTransfer() override;
    void releaseFileTransfer() override;
    ixo_async::Future<NamedClasses> requestSlaveClassList(qulonglong schoolId, qulonglong courseId,
                                                          qulonglong classId) override;
    void enabledMsgFilter(bool isEnabled, const ContactsInClassID &contactsId = ContactsInClassID()) override;
    void addSilenceTipMsg(const QList<ContactsInClassID> &classIds,
                          const ChatInClassMessagePtr &msgPtr) override;

private Q_SLOTS:
    void onReadableChatInClass(const std::shared_ptr<ReadableChatInClass::Response> &response);
    void onHideRecoverChatInClass(const std::shared_ptr<HideRecoverChatInClass::Response> &response);
    void onRecallChatInClass(const std::shared_ptr<RecallChatInClass::Response> &response);
    void onAckChatInClass(const std::shared_ptr<AckChatInClassResponse> &response);
    // Has the same parameters as the signal innerTranslateMessageInClass(), so the two signatures
    // have to change together.
    void onInnerTranslateMessageInClass(qulonglong localID, const QString &text, const QString &from,
                                        const QString &to);
    /// Takes only the results of the in-class engine's own source.
    void onTranslateFinished(const QString &src, const QVariant &data, const QString &dest, int networkError,
                             int errorNo, const QString &errorString);
    // The empty body means that the engine does nothing on this call; its work on the thread is
    // ended by stop().
    void threadFinished() override {}
    // This slot and the next two name a transfer by its task id and carry no message, so the
    // message concerned has to be found from that id.
    void onTransferReady(const QString &taskId, const QString &fileName);
    void onFileTransferUpdate(const QString &taskId, const QString &speed, const QString &remainingTime,
                              qlonglong transferSize, qlonglong totalSize);
    void onFileTransferTaskFinish(const QString &taskId, FileTransferStatus transferStatus,
                                  const QJsonObject &jsonData, int networkError, int errorNo);
    void onGetCourseClassList(const std::shared_ptr<GetCourseClassList::Response> &response);
    void onWaitThreadWorker();
    void onCheckMsgHoleWorker();
    /// Sends an image whose share has completed. -1 when its thumbnail can't be read.
    int sendEmoteMsgInClass(ImageTransferMsgInfo &imageTransferMsg);

private:
    // Members are constructed in the order of declaration and destroyed in reverse. Standing
    // first, the guard exists before the transfers and the translator that take it, and outlives
    // both.
    LifetimeGuard m_guard{this};
    // Has to stay above the parts that are given a reference to it: tracker, sender, pager,
    // receiver and translator.
    ChatInClassMessageStore m_store;
    InClassFilter m_filter;
    SlaveClassRequestMap m_slaveClasses;
    InClassFeed m_feed{*this};
    InClassAckTracker m_acks{*this, m_store};
    /// The messages that a resend is setting on their way.
    ClaimSet m_resending;
    // The same claim set goes to the outbox, the transfers and the sender, so a claim made by one
    // of them is visible to the other two.
    InClassOutbox m_outbox{m_acks, m_resending};
    InClassTransfers m_transfers{*this, m_guard, m_outbox, m_resending};
    // Takes references to seven other members, all of them declared above. Moving one of those
    // below this line would hand the sender a reference to an object not yet constructed, and
    // would destroy that object before the sender.
    InClassSender m_sender{*this,       m_store, m_feed,         m_outbox,
                           m_transfers, m_acks,  m_slaveClasses, m_resending};
    InClassPager m_pager{*this, m_store, m_filter};
    // Needs the pager as well as the store, the feed and the filter, which is why it comes after
    // m_pager.
    InClassReceiver m_receiver{*this, m_store, m_feed, m_pager, m_filter};
    InClassCourseClasses m_courseClasses{*this};
    InClassTranslator m_translator{*this, m_guard, m_store};
    // Being a child of the engine, the timer follows it in moveToThread(); without a parent it
    // would stay on the constructing thread and couldn't be started from the engine's. As a member
    // it is destroyed before the QObject base deletes its children, and takes itself off that
    // list, so it isn't deleted twice.
    QTimer m_sendTimeoutTimer{this};
};

} // namespace IxoChatEngine
