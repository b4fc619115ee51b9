/*
 * Ties the chat engine together: one QObject implements the facade, owns the collaborators that do
 * the work, and exposes the slots through which server responses and host calls come in. A facade
 * call is handed to a collaborator such as m_media or m_incoming. Many collaborators get a
 * reference to the engine, and several share one store, one set of held commands and one report
 * viewer. start() belongs after the move to the engine's thread, and stop() at the end of its
 * event loop. The order of the data members matters, because it fixes construction and
 * destruction.
 */
#pragma once

#include "IxoChatEngine/ChatEngine.h"
#include "media/Media.h"
#include "messaging/Incoming.h"
#include "messaging/MemberLookup.h"
#include "messaging/Outgoing.h"
#include "messaging/ReportViewer.h"
#include "sessions/AssistantEvaluations.h"
#include "sessions/ChatOpener.h"
#include "sessions/ClassQueries.h"
#include "sessions/LatestMessageQueue.h"
#include "sessions/SessionList.h"
#include "sessions/SessionSync.h"
#include "sessions/StoredMessages.h"
#include "store/DataStore.h"
#include "store/HeldCommands.h"
#include "support/LifetimeGuard.h"

#include <QTimer>

namespace IxoChatEngine {

/// Owns the collaborators, wires them, and forwards the facade's slots to them (in the *Slots.cpp files).
class ChatEngineImpl final : public ChatEngine
{
    Q_OBJECT

public:
    ChatEngineImpl();
    ~ChatEngineImpl() override;

    /// Starts the timers, subscribes and connects, once the engine is on its thread.
    void start();
    /// The last call of the engine's event loop: nothing from outside reaches the engine afterwards.
    void stop();

    // Hands out the member itself, not a copy, so whoever holds the engine works on the same store
    // as the collaborators. The reference must not be kept beyond the engine's lifetime.
    DataStore &store() { return m_store; }
    // Gives access to the receiving side as a whole, with the same lifetime limit as store().
    Incoming &incoming() { return m_incoming; }

    // From here to the public slots each function overrides a virtual of the facade. A changed
    // signature must be changed there too, or override stops the build.
    void init() override;
    void request() override;
    // Both arguments have the same type, so a swap of the new and the old cluster compiles without
    // a warning.
    void chatWith(const ClusterID &id, const ClusterID &oldId) override;
    void floatChatWith(const ClusterID &id) override;
    void closeFloatChatWith(const ClusterID &id) override;
    bool isChatWith(const ClusterID &id) override;
    bool isFloatChatWith(const ClusterID &id) override;
    void setBlocking(const ClusterID &id, bool isBlocking) override;
    bool isBlocking(const ClusterID &id) override;
    void setFloatChatBlocking(const ClusterID &id, bool isBlocking) override;
    bool isFloatChatBlocking(const ClusterID &id) override;
    void setCurrentSelectedTab(int tabIndex) override;
    int getCurrentSelectedTab() override;

    void sentTextChatMsg(const ClusterID &id, const QString &strContent, const std::vector<quint64> &mentions,
                         qulonglong quoteMsgId, const QString &questionId, quint64 *pLocalId) override;
    // In this overload the type comes before the cluster, while the next one takes the cluster
    // first. The different argument types are what lets the compiler tell them apart.
    void sentRichTextChatMsg(ChatMsgType type, const ClusterID &id, qulonglong contentID,
                             const QString &title, const QString &contentText, int isConfirm, int isTop,
                             int totalNum, int attachNum) override;
    void sentRichTextChatMsg(const ClusterID &id, ChatMsgType type, const QString &strContent,
                             const QString &strExtra, quint64 *pLocalId) override;
    bool sentRichTextChatMsgLocal(const ClusterID &id, ChatMsgType type, const QString &strContent,
                                  const QString &strExtra, quint64 *pLocalId, qulonglong talkerUid) override;
    // The pointer is taken by non-const reference, so the caller needs a named ChatMsgPtr and the
    // callee is able to make it point to another message. The same holds for the other methods
    // that take ChatMsgPtr &.
    void reSendRichTextChatMsg(ChatMsgPtr &msgPtr) override;
    void operateNoticeOnTop(const ChatMsgPtr &msgPtr) override;
    void sentNoAttachChatMsg(ChatMsgType type, const ClusterID &id, const QString &strJsonContent,
                             const QString &strExtra, const std::vector<quint64> &members,
                             quint64 *pLocalId) override;
    void sentAttachChatMsg(ChatMsgType type, const ClusterID &id, qulonglong len, const char *data,
                           const QString &strJsonContent, const QString &strExtra,
                           quint64 *pLocalId) override;

    // Three arguments select this overload and five the next. The trailing numbers share one type,
    // so in the longer form a mixed-up fileId, shareUId or quoteMsgId goes unnoticed by the
    // compiler.
    int sendImage(const ClusterID &id, const QUrl &url, qulonglong quoteMsgId) override;
    int sendImage(const ClusterID &id, const QUrl &url, qulonglong fileId, qulonglong shareUId,
                  qulonglong quoteMsgId) override;
    // The media methods that take one message and return int answer SendRoad::Refused for a null
    // message, before any collaborator is called.
    int reSendSharedImage(ChatMsgPtr &msgPtr) override;
    int sendCloudImage(const ClusterID &id, qulonglong fileId, qulonglong schoolId,
                       qulonglong orgDiskId) override;
    // Returns SendRoad::Accepted whatever becomes of the single targets, so the result can't be
    // used to detect a failed share.
    int shareImage(const std::vector<ClusterID> &targets, uint time, const QString &strContent,
                   const QString &strExtra, const QString &thumbnailPath) override;
    int shareFile(ChatMsgType type, const ClusterID &id, uint time, const QString &strContent,
                  const QString &strExtra, qulonglong quoteMsgId, const QString &coverImgId,
                  quint64 *pLocalId) override;
    void shareCloudFile(ChatMsgType type, const ClusterID &id, uint time, const QString &strContent,
                        const QString &strExtra, const QString &coverImgPath) override;
    int thumbnailDownloadComplete(ChatMsgPtr &msgPtr, bool isSuccess) override;
    // Passes straight to a free function of the same name and reads no member of the engine.
    QString decodeThumbnail(const QJsonObject &jsonData) override;
    bool localSaveThumbnail(const QString &thumbnailPath, QImage &image, int quality) override;
    int resendMsg(ChatMsgPtr &msgPtr, bool isInner) override;
    // folderId is part of the facade's signature but has no effect here: the implementation drops
    // it and passes on the other four arguments.
    int sendLocalFile(const ClusterID &id, qlonglong folderId, const QString &path, qulonglong quoteMsgId,
                      qulonglong videoLength) override;
    int sendCloudFile(const ClusterID &id, int fileType, qulonglong fileId, const QString &fileName,
                      qulonglong fileSize, qulonglong schoolId, qulonglong orgDiskId, bool isWeike,
                      uint duration, const QString &coverImgId) override;
    // Takes duration as text, whereas sendCloudFile() takes it as a number, so the two argument
    // lists aren't interchangeable.
    void processSendCloudFile(const ClusterID &id, int fileType, qulonglong fileId, const QString &fileName,
                              qulonglong fileSize, uint transitionState, const QString &previewImg,
                              const QString &duration, qulonglong schoolId, qulonglong orgDiskId,
                              bool isWeike) override;
    int reSendLocalFile(ChatMsgPtr &msgPtr) override;
    int reSendCloudFile(ChatMsgPtr &msgPtr) override;
    int closeSendFileTask(ChatMsgPtr &msgPtr) override;
    int fileDownload(ChatMsgPtr &msgPtr, VelistoFileType fileType, const QString &savePath,
                     QString *pTaskId) override;
    int imageDownload(ChatMsgPtr &msgPtr, QString *pTaskId) override;
    int fileSaveToCloud(ChatMsgPtr &msgPtr, qlonglong folderId) override;
    int fileSaveToOrgCloud(ChatMsgPtr &msgPtr, qlonglong folderId, qlonglong sid) override;
    // Answers false for a null message, which a caller can't tell apart from a message without a
    // running transfer.
    bool hasFileTransferTask(ChatMsgPtr &msgPtr) override;
    int shareHomework(const ClusterID &id, qulonglong fileId, const QString &fileName) override;
    int shareExam(const ClusterID &id, qulonglong fileId, const QString &fileName) override;
    int shareTest(const ClusterID &id, qulonglong fileId, const QString &fileName) override;
    // Ends in the same download call as fileSaveToCloud(), as does saveExam(); saveOldExam() has a
    // path of its own.
    int saveHomework(ChatMsgPtr &msgPtr, qlonglong folderId) override;
    int saveExam(ChatMsgPtr &msgPtr, qlonglong folderId) override;
    int saveOldExam(ChatMsgPtr &msgPtr, qlonglong folderId) override;
    int reSendCloudHomework(ChatMsgPtr &msgPtr) override;
    int reSendCloudExam(ChatMsgPtr &msgPtr) override;
    int reSendCloudTestPaper(ChatMsgPtr &msgPtr) override;

    // count is an 8-bit number, so one request can ask for 255 messages at most. A larger value
    // wraps on conversion: 300 arrives as 300 - 256 = 44.
    uint requestChatMsg(const ClusterID &clusterId, qulonglong msgID, uchar count, bool isIncludeSvrID,
                        bool isForward) override;
    void cancelChatMsg(ChatMsgPtr &msgPtr, uint timeLimit) override;
    void showHideChatMsg(ChatMsgPtr &msgPtr, bool isVisible) override;
    void setMessageToTop(const ChatMsgPtr &msgPtr, bool isTop) override;
    void closeMessageToTop(const ChatMsgPtr &msgPtr) override;

    void requestCourseClass(qulonglong courseId, qulonglong schoolId) override;
    void clearAllChatMessgeInClass() override;
    void clearNotAllChatMessgeInClass() override;
    void resetSubscribe(const QList<ContactsID> &listClassId, QList<ChatMessage> &listMsg, int msgId,
                        int count) override;
    void getSubscribe(QList<ContactsID> &listSubscriber) override;
    void getAllImageMsgInClass(qulonglong classId, QList<ChatMessage> &listMsg) override;
    void updateChatMsgInClass(const ChatMessage &msg) override;
    void updateChatMsgInClass(int key, const QString &msgID, qulonglong opUID, qulonglong sender, int time,
                              const QString &originalMsg) override;

    // The two overloads differ only in the type of the third argument. An int such as 20 selects
    // this one and means a limit, while a qulonglong 20 selects the next one and means a message
    // ID. An unsigned int fits both equally well and doesn't compile, so cast it on purpose.
    bool queryChatMsgs(const ClusterID &id, std::vector<ChatMsgPtr> &listMsg, int limit,
                       qulonglong lastMsgID) override;
    bool queryChatMsgs(const ClusterID &id, std::vector<ChatMsgPtr> &listMsg, qulonglong srcMsgID,
                       qulonglong destMsgID) override;
    // This lookup and the next three each take a different kind of key, yet every key is a
    // qulonglong. A local ID passed to getChatMsgByMsgID() therefore compiles and searches by the
    // wrong key.
    bool getChatMsgByLocalID(const ClusterID &id, qulonglong localID, ChatMsgPtr &msg) override;
    bool getBizChatMsgByLocalID(const ClusterID &id, qulonglong localID, ChatMsgPtr &msg) override;
    bool getChatMsgByMsgID(const ClusterID &id, qulonglong msgID, ChatMsgPtr &msg) override;
    bool getChatMsgByNoticeContentID(const ClusterID &id, qulonglong contentID, ChatMsgPtr &msg) override;
    bool getLastChatMsg(const ClusterID &id, ChatMsgPtr &msgPtr) override;
    int getAllUnreadCount() override;
    int getUnreadCount(const ClusterID &id) override;
    bool clearAllChatMessage() override;
    bool deleteMessage(const ChatMsgPtr &msgPtr) override;
    bool setIsPlayedStatus(ChatMsgPtr &msgPtr, bool bPlayed) override;
    bool updateChatMsgExtra(const ChatMsgPtr &msgPtr) override;
    // Addresses the message by cluster and local ID and names a single entry to set, where the
    // overload above takes a whole message.
    bool updateChatMsgExtra(const ClusterID &id, qulonglong localId, const QString &objName,
                            const QVariant &value) override;
    bool updateChatMsgContent(const ClusterID &id, qulonglong localId, const QString &objName,
                              const QVariant &value) override;

    void getSessions(Sessions &sessions) override;
    SessionPtr findSession(const ClusterID &id) override;
    // Only the first half of hiding a session; processHideSession() below completes it, so a
    // change to one has to be checked against the other.
    void hideSession(const ClusterID &id) override;
    SessionPtr showSession(const ClusterID &id) override;
    void updateSvrIndex(const ClusterID &id, qulonglong msgID) override;
    void updateLocalSvrIndex(const ClusterID &id, qulonglong msgID) override;
    void updateTopMsg(const ClusterID &id, qulonglong topMsgID) override;
    void updateUnreadCount(const ClusterID &id, uint count) override;
    void setIsMentionMe(const ClusterID &id, bool isMentionMe) override;
    void requestMentions(const ClusterID &id, qulonglong msgIDIndex) override;

    QString getChatImageFolder() override;
    QString getChatImageTinyFolder() override;
    QString getChatImageFile(const QString &imgUuid) override;
    QString getChatImageThumbnail(const QString &imgUuid) override;
    QString getChatAudioFolder() override;
    QString getChatAudioPath(const QString &audioUuid) override;
    // The class paths take a ContactsID, from which the implementation passes on only the number
    // that id() returns.
    QString getChatImageInClassDir(const ContactsID &id, ChatImageQuality imageQuality) override;
    QString getChatImageInClassPath(const ContactsID &id, const QString &imageId,
                                    ChatImageQuality imageQuality, const QString &suffix) override;
    QString getQuestionImageDir(const ContactsID &id) override;
    QString getQuestionImagePath(const ContactsID &id, const QString &imageId,
                                 const QString &suffix) override;

    void translateMessage(const ChatMsgPtr &msgPtr, const QString &text, const QString &from,
                          const QString &to) override;
    void setTranslateMessageDisplayStatus(ChatMsgPtr &msgPtr,
                                          ChatMsg::TranslateDisplayStatus status) override;
    // Messages in a class are addressed by number here, not by pointer, which is why translation
    // has a second set of methods, signals and slots.
    void translateMessageInClass(qulonglong id, const QString &text, const QString &from,
                                 const QString &to) override;
    void setTranslateMessageDisplayStatusInClass(qulonglong id,
                                                 ChatMessage::TranslateDisplayStatus status) override;

    // Query and address come from separate calls and the host has to join them. isFromClassFile is
    // a parameter of both, so give both calls the same value.
    QUrlQuery makeFileShareQuery(qulonglong fileId, bool isFromClassFile, qulonglong courseId) override;
    QString makeFileShareUrl(bool isFromClassFile) override;
    QUrlQuery makeHomeworkShareQuery(qulonglong fileId) override;
    QString makeHomeworkShareUrl() override;
    QUrlQuery makeExamShareQuery(qulonglong fileId, int type) override;
    QString makeExamShareUrl() override;
    QUrlQuery makeImFileShareQuery(qulonglong fileId) override;
    QString makeImFileShareUrl() override;

    int getCurMsgIdInClass() override;
    void makeClusterInvalidTip(const ClusterID &id, bool isClusterValid) override;
    // The image is taken by non-const reference: a temporary can't be passed, and the callee is
    // able to alter the caller's picture.
    void saveVideoMsgCoverImage(const QString &imageId, QImage &coverImage) override;
    void getClusterAssistantEvaInfo(const ClusterID &id, qulonglong msgId,
                                    AssistantEvaluateInfoPtr &info) override;
    void updateClusterAssistantEvaInfo(const AssistantEvaluateInfoPtr &info) override;
    QString makeShareExtra(const ChatMsgPtr &msg) override;
    void batchForward(const std::vector<ClusterID> &clusterIds, const std::vector<ChatMsgPtr> &msgs) override;
    void batchSaveAs(const QString &savePath, const std::vector<ChatMsgPtr> &msgs) override;
    QString msgToString(const ChatMsgPtr &msg) override;
    void stopWaitThreadWorker() override;
    void requestSessionsLatestChatMsgs(QList<SessionPtr> &sessionList) override;

public Q_SLOTS:
    // Not on the facade; a host may call them by name.
    QUrlQuery makeHomeworkSaveQuery(qulonglong shareId, qulonglong shareUid, qlonglong folderId);
    // Returns only the address; the parameters come from makeHomeworkSaveQuery(), and the exam
    // pair below is split in the same way.
    QString makeHomeworkSaveUrl();
    QUrlQuery makeExamSaveQuery(qulonglong shareId, qulonglong shareUid, int folderType);
    QString makeExamSaveUrl();
    /// Copies the picture at \a url, unless \a onlyThumbnail, and writes its thumbnail.
    bool generateChatImage(const QString &imageId, const QUrl &url, bool onlyThumbnail = false);
    /// Stores a received message and brings it before the user. Engine thread.
    void processOnlineMessage(IxoEngine::ChatMsgPtr msg);
    /// Stores one fragment of a history page; after its last, the open chat hears of the page. Engine thread.
    void processHistoryMessage(IxoEngine::ClusterID id, std::vector<IxoEngine::ChatMsgPtr> msgs,
                               bool hasSecondLevelMsg, uint finalMatchType, uint fragmentIndex,
                               uint fragmentNum, qulonglong localMsgId, uchar expectedMsgNum, bool isForward,
                               bool isIncludeTarget, uint key);
    /// Fetches messages by id; the future is settled once the first answer is stored. Any thread.
    ixo_async::Future<void> requestSpecificChatMsgs(IxoEngine::ClusterID clusterId,
                                                    std::vector<quint64> &specificMsgIds);
    /// The second half of hideSession(): marks a hidden session read and emits deleteSessions().
    void processHideSession(const IxoEngine::ClusterID &id);

Q_SIGNALS:
    /// Carry a translation to the engine's thread.
    void innerTranslateMessage(const IxoEngine::ChatMsgPtr &msgPtr, const QString &text, const QString &from,
                               const QString &to);
    // Separate from the signal above because it carries the number of a class message instead of a
    // message pointer.
    void innerTranslateMessageInClass(qulonglong id, const QString &text, const QString &from,
                                      const QString &to);

private Q_SLOTS:
    /// The send time-out sweep, which timer A drives.
    void onWaitThreadWorker();
    // Has the same parameter list as innerTranslateMessage(), so that signal can be connected to
    // it directly. Change both together.
    void onInnerTranslateMessage(const IxoEngine::ChatMsgPtr &msgPtr, const QString &text,
                                 const QString &from, const QString &to);
    // What the signal calls id is taken here as a local ID, so emitting it with a server's message
    // ID would address the wrong message.
    void onInnerTranslateMessageInClass(qulonglong localID, const QString &text, const QString &from,
                                        const QString &to);
    /// Where the web service's answer to a translation arrives, with the source tag and message it was for.
    void onTranslateFinished(const QString &src, const QVariant &data, const QString &dest, int networkError,
                             int errorNo, const QString &errorString);
    // What others send, and what the server keeps.
    void onChatInGroup(const std::shared_ptr<ChatInGroup::Response> &response);
    // Goes to the same receiver as onChatInGroup() and onChatEmoteInGroup(), so the three kinds of
    // live message share one entry into the engine.
    void onRichTextChatMsg(const std::shared_ptr<RichTextChatMsg::Response> &response);
    void onChatEmoteInGroup(const std::shared_ptr<ChatEmoteInGroup::Response> &response);
    void onEventChatInGroup(const std::shared_ptr<EventChatInGroupResponse> &response);
    // Brings in the answer that the future from requestSpecificChatMsgs() waits for; without its
    // subscription that future would have nothing to settle it.
    void onResponseSpecificChatMsgs(const std::shared_ptr<GetBatchSpecificChatMessage::Response> &response);
    // Both directions of history paging end in the same collaborator, m_incoming.history, which
    // also sends the page requests.
    void onGetForwardChatInGroup(const std::shared_ptr<GetForwardChatInGroup::Response> &response);
    void onGetBackwardChatInGroup(const std::shared_ptr<GetBackwardChatInGroup::Response> &response);
    void onSensitiveWarningChatInGroup(const std::shared_ptr<SensitiveWarningChatMsgInform> &response);
    // The server's answers and announcements about what the user sends and does to messages.
    void onChatRecvAck(const std::shared_ptr<GroupChatRecvAckResponse> &response);
    // Declaring a slot here doesn't make a response arrive: its type must also be registered, as
    // subscribeIncoming() does with listen() for the incoming ones.
    void onCancelChatInGroup(const std::shared_ptr<CancelChatInGroup::Response> &response);
    void onHideShowChatInGroup(const std::shared_ptr<ChatHideShow::Response> &response);
    void onHideShowSensitiveChatInGroup(const std::shared_ptr<SensitiveChatHideShow::Response> &response);
    void onModifyChatAppendixInGroup(const std::shared_ptr<ModifyChatAppendixInGroup::Response> &response);
    void onOperateNoticeOnTopResponse(const std::shared_ptr<OperateChatOnTop::Response> &response);
    void onResponseSetChatOnTop(const std::shared_ptr<SetChatOnTop::Response> &response);
    void onSetGroupGlobalSetting(const std::shared_ptr<SetGroupGlobalSetting::Response> &response);
    void onSetGroupMemberSilence(const std::shared_ptr<SetGroupMemberSilence::Response> &response);
    void onSetGroupNotice(const std::shared_ptr<SetGroupNotice::Response> &response);
    void onGetGroupATMsgIDList(const std::shared_ptr<GetGroupATMsgIDList::Response> &response);
    void onGroupUserCfgChangedInform(const std::shared_ptr<GroupUserCfgChangedInform> &response);
    /// A pin that the contacts engine has learnt of.
    void onMessageOnToped(const IxoEngine::ClusterID &id, qulonglong messageId, bool operateTop);
    // msgID and sequence are neighbours of the same type, so their order has to be checked by hand
    // at each call.
    void requestCancelChatMsg(const IxoEngine::ClusterID &clusterId, qulonglong msgID, qulonglong sequence,
                              uint timeLimit);
    // Nothing in the library calls these three; a host may, by name.
    void onWaitThreadWorkerInClass();
    // The parameter type is spelt without the IxoEngine prefix that many other slots use.
    // String-based lookup compares the names as text, so a caller by name has to use this
    // spelling.
    void requestModifyChatMsg(const ChatMsgPtr &msgPtr);
    void
    onSetGroupMsgPersonalReadCursor(const std::shared_ptr<SetGroupMsgPersonalReadCursor::Response> &response);
    /// Drops the sessions of removed clusters, here and in the database, and emits deleteSessions().
    void onDelCluster(const std::vector<IxoEngine::ClusterID> &ids);

private:
    // Private here although it overrides a virtual: outside code can reach it only through a base
    // class that makes it accessible, not through a ChatEngineImpl.
    void threadFinished() override;
    void subscribeOutgoing();
    void subscribeIncoming();
    // src and data describe where the request came from and come back in onTranslateFinished().
    // Since data is a QVariant, it can hold a message pointer as well as the number of a class
    // message.
    void startTranslateRequest(const QString &src, const QVariant &data, const QString &text,
                               const QString &from, const QString &to);
    void relayQuestionnaire();
    // This and onForwardTick() are ordinary member functions, not slots. A timer can be connected
    // to them by member pointer or lambda, but not through the SLOT() macro.
    void onSweepTick();
    void onForwardTick();

    // Each member may use those above it, and is destroyed before them: the store goes last.
    DataStore m_store;
    // Shared by reference between m_outgoing and m_sessionSync, so a command that one of them
    // holds is visible to the other. It must be declared above both.
    HeldCommands m_held;
    // Handed to m_members, m_outgoing and m_media. Being declared above them, it's destroyed after
    // them and stays valid during their destructors.
    LifetimeGuard m_guard{this};
    // Receives *this while the engine is still under construction, as do many members below. Their
    // constructors may keep the reference, but must not use engine members declared further down,
    // which don't exist yet.
    MemberLookup m_members{*this, m_guard};
    // One viewer serves m_outgoing, m_sessionList, m_sessionSync and m_storedMessages, so what
    // these four report goes through the same object.
    ReportViewer m_viewer;
    // The initialisers run in the order of declaration, not of use. Moved above m_held or
    // m_viewer, this would be given a reference to an object not yet constructed.
    Outgoing m_outgoing{*this, m_store, m_held, m_guard, m_viewer};
    // Builds on m_outgoing and therefore has to stay below it.
    Media m_media{*this, m_store, m_outgoing, m_guard};
    // Gets no engine at construction; subscribeIncoming() hands it over later through
    // connectToContacts().
    Incoming m_incoming;

    ChatOpener m_chatOpener{*this, m_store};
    SessionList m_sessionList{*this, m_store, m_viewer};
    SessionSync m_sessionSync{*this, m_store, m_held, m_viewer};
    StoredMessages m_storedMessages{*this, m_store, m_viewer};
    // Needs the store only, with no reference back to the engine.
    AssistantEvaluations m_evaluations{m_store};
    // m_store.inClass() is called during construction, so here the store must already be built,
    // not merely have an address.
    ClassQueries m_classQueries{*this, m_store.inClass()};
    LatestMessageQueue m_latestMessages;

    // The parent matters for threading: QObject::moveToThread() takes children along, so both
    // timers follow the engine to its thread, where they have to be started. As the last members
    // they're destroyed first and leave the parent's child list before QObject would delete its
    // children, so there's no double deletion.
    QTimer m_sweepTimer{this};
    QTimer m_forwardTimer{this};
};

} // namespace IxoChatEngine
