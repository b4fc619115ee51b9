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

namespace IxoChatEngine {

/// Owns and wires the parts of the in-class engine, and forwards to them.
class ChatInClassEngineImpl final : public ChatInClassEngine
{
    Q_OBJECT

public:
    ChatInClassEngineImpl();

    /// Once the engine has moved to its thread: subscribes to the server and starts the sweep.
    void start();
    /// The last call on the engine's thread: nothing reaches the engine after it.
    void stop();

    int sendTextMsgInClass(const ContactsInClassID &id, uint time, const QString &msg,
                           const QString &courseName, bool isLocalClassroom) override;
    int sendTextMsgInDoubleTeacherClass(const ContactsInClassID &id, uint time, const QString &msg,
                                        const QString &courseName, uchar flags,
                                        QVector<quint64> &slaveClassIdVec, bool isLocalClassroom) override;
    int sendImageInClass(const ContactsInClassID &id, const QUrl &url, qulonglong fileId, qulonglong shareId,
                         uchar flags, QVector<quint64> &slaveClassIdVec, const QString &courseName,
                         bool isInDoubleTeacherClass, bool isLocalClassroom) override;
    int sendImageInClass(const ContactsInClassID &id, const QUrl &url, uchar flags,
                         QVector<quint64> &slaveClassIdVec, const QString &courseName,
                         bool isInDoubleTeacherClass, bool isLocalClassroom) override;
    void recallChatInClassMsg(const ContactsInClassID &id, const ChatInClassMessagePtr &msgPtr, uchar flags,
                              QVector<quint64> &slaveClassIdVec) override;
    void recallChatInClassMsg(const ContactsInClassID &id, const ChatInClassMessagePtr &msgPtr) override;
    void hideShowChatInClassMsg(const ContactsInClassID &id, const ChatInClassMessagePtr &msgPtr,
                                uchar hidingFlags, uchar flags, QVector<quint64> &slaveClassIdVec) override;
    void hideShowChatInClassMsg(const ContactsInClassID &id, const ChatInClassMessagePtr &msgPtr,
                                uchar hidingFlags) override;
    int resendChatInClassMsg(const ChatInClassMessagePtr &msgPtr) override;
    int resendMsgInDoubleTeacherClass(const ChatInClassMessagePtr &msgPtr, QVector<quint64> &vecSlaveClassID,
                                      uchar sendToMaster) override;
    void translateMessageInClass(qulonglong id, const QString &text, const QString &from,
                                 const QString &to) override;
    void setTranslateMessageStatusInClass(qulonglong id, ChatInClassMessage::TranslateStatus status) override;
    void requestCourseClass(qulonglong courseId, qulonglong schoolId) override;
    void clearAllChatInClassMsg(bool clearSlaveClassList) override;
    void clearNotAllChatInClassMsg() override;
    bool resetSlaveClass(const QList<ContactsInClassID> &slaveClassList,
                         QList<ChatInClassMessagePtr> &msgList, int msgId, int count) override;
    void getSlaveClass(QList<ContactsInClassID> &slaveClassList) override;
    void getAllChatInClassImageMsg(qulonglong classId, QList<ChatInClassMessagePtr> &msgList) override;
    void updateChatInClassMsg(int key, const QString &msgID, qulonglong opUID, qulonglong sender, uint time,
                              const QString &originalMsg) override;
    void updateChatInClassMsg(const ChatInClassMessagePtr &msg, uint targetMainId, uint targetSubId,
                              qulonglong targetUid) override;
    void updateChatInClassMsg(const ChatInClassMessagePtr &msg) override;
    void updateChatInClassMsgOpInfo(const ChatInClassMessagePtr &msg) override;
    void updateChatInClassMsgStatus(qulonglong localId, uint mainId,
                                    ChatInClassMessage::SendStatus status) override;
    QString getChatImageFolder() override;
    QString getChatImageTinyFolder() override;
    QString getChatImageFile(const QString &imgUuid) override;
    QString getChatImageThumbnail(const QString &imgUuid) override;
    int getCurMsgIdInClass() override;
    int imageDownload(const ChatInClassMessagePtr &msgPtr) override;
    bool hasFileTransferTask(ChatInClassMessagePtr &msgPtr) override;
    int resendEmoteMsgInClass(const ChatInClassMessagePtr &msgPtr, uchar flags,
                              const QVector<quint64> &slaveClassIdVec, bool isInDoubleTeacherClass,
                              bool isLocalClassroom) override;
    int resendCloudFile(const ChatInClassMessagePtr &msgPtr, uchar flags,
                        const QVector<quint64> &slaveClassIdVec, bool isInDoubleTeacherClass,
                        bool isLocalClassroom) override;
    int resendLocalFile(const ChatInClassMessagePtr &msgPtr, uchar flags,
                        const QVector<quint64> &slaveClassIdVec, bool isInDoubleTeacherClass,
                        bool isLocalClassroom) override;
    void getChatInClassMsgList(const ContactsInClassID &id, uint startTime, uint lastMsgId, uchar count,
                               uchar identity, bool isGodClass, bool isCheckMsgHole,
                               bool isFillMsgHoleRequest) override;
    void updateIsGetAllMsgFlag(const ContactsInClassID &id, bool isGetAllMsg) override;
    void removeImage(const ChatInClassMessagePtr &msgPtr) override;
    void initFileTransfer() override;
    void releaseFileTransfer() override;
    void clearAllGetMsgRequest() override;
    void initSlaveClassIsRequestMsgMap(const QList<quint64> &slaveClassIdList) override;
    void clearSlaveClassIsRequestMsgMap() override;
    void setSlaveClassIsRequestMsg(qulonglong slaveClassId, bool isRequest) override;
    QList<quint64> getRequestedSlaveClassList(const QList<quint64> &slaveClassIdList) override;
    ixo_async::Future<NamedClasses> requestSlaveClassList(qulonglong schoolId, qulonglong courseId,
                                                          qulonglong classId) override;
    void enabledMsgFilter(bool isEnabled, const ContactsInClassID &contactsId) override;
    void addSilenceTipMsg(const QList<ContactsInClassID> &classIds,
                          const ChatInClassMessagePtr &msgPtr) override;

public Q_SLOTS:
    bool generateChatImage(const QString &imageId, const QUrl &url, bool onlyThumbnail = false);
    bool localSaveThumbnail(const QString &thumbnailPath, QImage &image, int quality = defaultJpegQuality);

private:
    void threadFinished() override {}

    template <typename Part, typename Message>
    void subscribe(Part &part, void (Part::*handler)(const Message &));
    void removeImages(const InClassMessages &messages);

    LifetimeGuard m_guard{this};
    ChatInClassMessageStore m_store;
    InClassFilter m_filter;
    SlaveClassRequestMap m_slaveClasses;
    InClassFeed m_feed{*this};
    InClassAckTracker m_acks{*this, m_store};
    InClassOutbox m_outbox{m_acks};
    InClassTransfers m_transfers{*this, m_guard, m_outbox};
    InClassSender m_sender{*this, m_store, m_feed, m_outbox, m_transfers, m_slaveClasses};
    InClassPager m_pager{*this, m_store, m_filter};
    InClassReceiver m_receiver{*this, m_store, m_feed, m_pager, m_filter};
    InClassCourseClasses m_courseClasses{*this};
    InClassTranslator m_translator{*this, m_store};
    QTimer m_sendTimeoutTimer{this};
};

} // namespace IxoChatEngine
