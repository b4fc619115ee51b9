#pragma once

#include "IxoChatEngine/Export.h"
#include "IxoChatEngine/SignalTypes.h"
#include "platform/base/VelistoFileType.h"
#include "platform/common/AssistantEvaluateInfo.h"
#include "platform/common/ChatImageQuality.h"
#include "platform/common/ChatMessage.h"
#include "platform/common/ChatMsg.h"
#include "platform/common/ClusterID.h"
#include "platform/common/ContactsID.h"
#include "platform/common/Session.h"

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QReadWriteLock>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>

#include <atomic>
#include <string>
#include <vector>

namespace IxoEngine {

/// The user's conversations ("sessions") with single users and groups ("clusters"), and their messages.
///
/// Call instance(), connect, init(), and release() at shut-down.
///
/// Threads: every slot may be called from any thread. A direct call runs on the caller's thread and emits
/// its immediate signals there; what the server, a transfer or a timer causes is emitted on the engine's
/// thread, "QThread-ChatEngineImpl". All argument types of the signals are registered for queued
/// connections. Messages and sessions are shared objects that guard their own fields.
///
/// Results: unless it says otherwise, an `int` slot returns 0 when the request was handed on and -1 when it
/// was refused. A \a pLocalId or \a pTaskId that is not null receives the new message's or task's id.
///
/// A null message: a slot that acts on the message it is given refuses a null one, with one warning in the
/// log. It returns -1, false, an empty string or nothing (deleteMessage() and setIsPlayedStatus() return
/// true, as always), and sends, stores and emits nothing. A null entry in a list of messages is skipped.
///
/// Sending: a send stores its message, announces the session with addSessions() or updateSessions(), and
/// emits receiveChatMsg() when the chat is open. It ends with msgSendSuccess(), msgSendFailure() or
/// msgSendTimeout(); a transfer that precedes it reports through updateTransferStatus().
class IXO_CHAT_EXPORT ChatEngine : public QObject
{
    Q_OBJECT

public:
    explicit ChatEngine(QObject *parent = nullptr);
    ~ChatEngine() override;

    /// The engine; the first call creates it and its thread. Never null. Construct the QCoreApplication
    /// first: without one the first call stops the process with a message that says so.
    static ChatEngine *instance();
    /// Ends the engine's thread and destroys the engine, and with it the homework, exam and task managers.
    /// Not from the engine's thread, and only when nobody uses the engine any more.
    static void release();

public Q_SLOTS:
    // Start and conversation state

    /// Loads the stored sessions and emits initComplete() before it returns, on the caller's thread. The
    /// message database claims the signed-in user's file for this process when it opens it, here at the
    /// latest: when another process's engine holds it, one warning says so and this engine loads, stores and
    /// reads no message. One warning too when nobody is signed in (the messages are kept as user 0's), or
    /// when the data folder can't be made or written or the database in it opened (sends are still
    /// acknowledged, but nothing is stored). A later init() tries such a database again.
    virtual void init() = 0;
    /// Call after each sign-in or reconnect: mention lists are asked from the server again, and commands for
    /// messages that are not stored wait for the next session snapshot.
    virtual void request() = 0;
    /// Opens \a id in the main chat in place of \a oldId; an empty \a id only closes. Emits addSessions() if
    /// the session was hidden, hideStickMessage(), and where they apply capturedSensitiveInfo() and
    /// stickMessage(). The unread count and the read cursor stay as they are.
    virtual void chatWith(const ClusterID &id, const ClusterID &oldId) = 0;
    /// Opens \a id in a floating window, with the signals of chatWith().
    virtual void floatChatWith(const ClusterID &id) = 0;
    /// Closes the floating window of \a id.
    virtual void closeFloatChatWith(const ClusterID &id) = 0;
    /// Whether \a id is open in the main chat.
    virtual bool isChatWith(const ClusterID &id) = 0;
    /// Whether \a id is open in a floating window.
    virtual bool isFloatChatWith(const ClusterID &id) = 0;
    /// While the open main chat is blocked, its new messages count as unread. Opening it again, or a message
    /// of the user's own, unblocks it. Does nothing for a chat that is not open.
    virtual void setBlocking(const ClusterID &id, bool isBlocking) = 0;
    /// Whether \a id is open in the main chat and blocked.
    virtual bool isBlocking(const ClusterID &id) = 0;
    /// setBlocking() for a floating window.
    virtual void setFloatChatBlocking(const ClusterID &id, bool isBlocking) = 0;
    /// Whether \a id is open in a floating window and blocked.
    virtual bool isFloatChatBlocking(const ClusterID &id) = 0;
    /// Tab 0 is the chat: while it is selected, a message for an open chat clears that chat's unread count.
    virtual void setCurrentSelectedTab(int tabIndex) = 0;
    /// The tab last set; -1 at first.
    virtual int getCurrentSelectedTab() = 0;

    // Sending messages

    /// Sends a text that mentions the users \a mentions and quotes \a quoteMsgId. \a questionId names a
    /// prepared question to the assistant. Does nothing for an unknown cluster.
    virtual void sentTextChatMsg(const ClusterID &id, const QString &strContent,
                                 const std::vector<quint64> &mentions = {}, qulonglong quoteMsgId = 0,
                                 const QString &questionId = QString(), quint64 *pLocalId = nullptr) = 0;
    /// Sends the notice \a contentID.
    virtual void sentRichTextChatMsg(ChatMsgType type, const ClusterID &id, qulonglong contentID,
                                     const QString &title, const QString &contentText, int isConfirm,
                                     int isTop, int totalNum, int attachNum) = 0;
    /// Sends a rich-text message with the given JSON content; \a strExtra stays on this device.
    virtual void sentRichTextChatMsg(const ClusterID &id, ChatMsgType type, const QString &strContent,
                                     const QString &strExtra = QString(), quint64 *pLocalId = nullptr) = 0;
    /// Stores and shows a rich-text message without sending it, on the caller's thread. True when it was
    /// stored; false, with nothing shown, without cluster information or for a report the user may not see,
    /// and false when the database refused it, which is shown all the same but not kept.
    virtual bool sentRichTextChatMsgLocal(const ClusterID &id, ChatMsgType type, const QString &strContent,
                                          const QString &strExtra = QString(), quint64 *pLocalId = nullptr,
                                          qulonglong talkerUid = 0) = 0;
    /// Sends a failed rich-text message again, answered as resendMsg() is. Does nothing while the message is
    /// still on its way, while an operation on it awaits its answer, or once it was sent.
    virtual void reSendRichTextChatMsg(ChatMsgPtr &msgPtr) = 0;
    /// Asks the server to pin a notice. Answered by messageToTopChatMsg(); refused as cancelChatMsg() is.
    virtual void operateNoticeOnTop(const ChatMsgPtr &msgPtr) = 0;
    /// Sends a message of any \a type that consists of JSON only.
    virtual void sentNoAttachChatMsg(ChatMsgType type, const ClusterID &id, const QString &strJsonContent,
                                     const QString &strExtra = QString(),
                                     const std::vector<quint64> &members = {},
                                     quint64 *pLocalId = nullptr) = 0;
    /// Sends a message with \a len bytes attached, such as a voice recording. The bytes are copied.
    virtual void sentAttachChatMsg(ChatMsgType type, const ClusterID &id, qulonglong len, const char *data,
                                   const QString &strJsonContent, const QString &strExtra = QString(),
                                   quint64 *pLocalId = nullptr) = 0;

    // Images, files and shared teaching content

    /// Uploads and sends a local image, which is stored and shown at once. Returns 1 when the upload was
    /// started, 0 when a single chat is created first, -1 when nothing is sent. Answered by
    /// updateTransferProcess(), updateTransferStatus() and the send's own signals.
    virtual int sendImage(const ClusterID &id, const QUrl &url, qulonglong quoteMsgId = 0) = 0;
    /// Sends an image that the cloud disk already holds as \a fileId, with a thumbnail made of \a url.
    /// Returns 0 when it left, or a single chat is created first, and -1 when nothing is sent.
    virtual int sendImage(const ClusterID &id, const QUrl &url, qulonglong fileId, qulonglong shareUId,
                          qulonglong quoteMsgId = 0) = 0;
    /// Moves a failed image to the bottom of its chat, as sending again or, where the user can't write, as
    /// failed; a delivered one (as stored, or as \a msgPtr says) keeps its status and server id. Sends
    /// nothing, so neither a send of it on its way nor a recall, hide, show or pin of it that awaits its
    /// answer holds it back. Returns -1 for a null message or a cluster the contacts engine doesn't know,
    /// else 0.
    virtual int reSendSharedImage(ChatMsgPtr &msgPtr) = 0;
    /// Shares an image of the personal cloud disk (\a orgDiskId 0) or of an organisation's. The shared
    /// message's extra then names the "thumbnail" to fetch, and thumbnailDownloadComplete() sends it; without
    /// that call the message fails after 5 minutes, as long as the library waits for a thumbnail of its own.
    virtual int sendCloudImage(const ClusterID &id, qulonglong fileId, qulonglong schoolId,
                               qulonglong orgDiskId) = 0;
    /// Passes an image message on to each of \a targets, as a message of its own, on a thread of the
    /// engine's. Returns 0 at once.
    virtual int shareImage(const std::vector<ClusterID> &targets, uint time, const QString &strContent,
                           const QString &strExtra, const QString &thumbnailPath) = 0;
    /// Passes a file message on to \a id.
    virtual int shareFile(ChatMsgType type, const ClusterID &id, uint time, const QString &strContent,
                          const QString &strExtra, qulonglong quoteMsgId = 0,
                          const QString &coverImgId = QString(), quint64 *pLocalId = nullptr) = 0;
    /// Passes a cloud file on to \a id, with the cover image at \a coverImgPath.
    virtual void shareCloudFile(ChatMsgType type, const ClusterID &id, uint time, const QString &strContent,
                                const QString &strExtra, const QString &coverImgPath) = 0;
    /// Tells the engine how the download of a shared cloud image's thumbnail ended: the image is sent, or it
    /// fails. Answered by updateTransferStatus(). Returns 0, also for a late or second report, which does
    /// nothing; -1 for a null message.
    virtual int thumbnailDownloadComplete(ChatMsgPtr &msgPtr, bool isSuccess) = 0;
    /// The thumbnail that a cloud-disk answer names.
    virtual QString decodeThumbnail(const QJsonObject &jsonData) = 0;
    /// Writes \a image as a thumbnail. True when the file was written.
    virtual bool localSaveThumbnail(const QString &thumbnailPath, QImage &image, int quality = -1) = 0;
    /// Sends a failed message again, in the way that its type needs, on the caller's thread. Returns 0 once
    /// it is on its way, answered by msgSendSuccess(), msgSendFailure() or msgSendTimeout(); a failure found
    /// after the message has moved to the bottom is told there too. Returns -1 and changes nothing while the
    /// message is still on its way (from its storing on, also from a slot of its own signals), while a
    /// recall, hide, show or pin of it awaits its answer, once it was sent (as stored, as \a msgPtr says, or
    /// under \a msgPtr's server id in its chat), or when an image's thumbnail is gone; in a chat that the
    /// user can't write to, -1 after it has moved as failed, with the invalid-cluster tip. \a isInner sends
    /// it as it stands, without moving it: refused the same way while any step of its send runs, and where it
    /// can't go (a chat the user can't write to, a thumbnail gone) it fails, told by msgSendFailure(), and
    /// -1.
    virtual int resendMsg(ChatMsgPtr &msgPtr, bool isInner = false) = 0;
    /// Uploads and sends a local file. Returns 1 when the upload was started, 0 when a single chat is created
    /// first, 200 when there is no such file, -1 when nothing is sent.
    virtual int sendLocalFile(const ClusterID &id, qlonglong folderId, const QString &path,
                              qulonglong quoteMsgId = 0, qulonglong videoLength = 0) = 0;
    /// Shares and sends a file of the personal or the organisation's cloud disk. Returns 0 when the share was
    /// started, -1 when nothing is sent, or the web proxy's refusal.
    virtual int sendCloudFile(const ClusterID &id, int fileType, qulonglong fileId, const QString &fileName,
                              qulonglong fileSize, qulonglong schoolId, qulonglong orgDiskId,
                              bool isWeike = false, uint duration = 0,
                              const QString &coverImgId = QString()) = 0;
    /// sendCloudFile(), after fetching the cover image \a previewImg of a video.
    virtual void processSendCloudFile(const ClusterID &id, int fileType, qulonglong fileId,
                                      const QString &fileName, qulonglong fileSize, uint transitionState,
                                      const QString &previewImg, const QString &duration, qulonglong schoolId,
                                      qulonglong orgDiskId, bool isWeike = false) = 0;
    /// Uploads a failed local file again: 1 when the upload was started, 0 when a single chat is created
    /// first or the upload was refused after the message moved (failed, told by updateTransferStatus()). -1
    /// and nothing changes while it is still on its way, once it was sent, or when the file is gone; in a
    /// chat that the user can't write to, -1 after it has moved as failed, with the invalid-cluster tip.
    virtual int reSendLocalFile(ChatMsgPtr &msgPtr) = 0;
    /// Shares a failed cloud file again and then sends it: 0 when the share was started or a single chat is
    /// created first, the web proxy's result when it refuses the share (the message has moved, and stays
    /// sending). -1 and nothing changes while it is still on its way or once it was sent; in a chat that the
    /// user can't write to, -1 after it has moved as failed, with the invalid-cluster tip.
    virtual int reSendCloudFile(ChatMsgPtr &msgPtr) = 0;
    /// Cancels the message's transfer. Returns 100 when it has none, -1 for a null message.
    virtual int closeSendFileTask(ChatMsgPtr &msgPtr) = 0;
    /// Downloads a message's file to \a savePath, or else to the folder for \a fileType. Answered by
    /// updateTransferReady(), updateTransferProcess() and updateTransferStatus().
    virtual int fileDownload(ChatMsgPtr &msgPtr, VelistoFileType fileType,
                             const QString &savePath = QString(), QString *pTaskId = nullptr) = 0;
    /// Downloads a message's full image. Answered by updateTransferStatus().
    virtual int imageDownload(ChatMsgPtr &msgPtr, QString *pTaskId = nullptr) = 0;
    /// Saves a message's file to the personal cloud disk. Answered by updateTransferStatus().
    virtual int fileSaveToCloud(ChatMsgPtr &msgPtr, qlonglong folderId) = 0;
    /// Saves a message's file to the cloud disk of the school \a sid. Answered by updateTransferStatus().
    virtual int fileSaveToOrgCloud(ChatMsgPtr &msgPtr, qlonglong folderId, qlonglong sid) = 0;
    /// Whether a transfer is running for the message.
    virtual bool hasFileTransferTask(ChatMsgPtr &msgPtr) = 0;
    /// Shares and sends a homework template.
    virtual int shareHomework(const ClusterID &id, qulonglong fileId, const QString &fileName) = 0;
    /// Shares and sends an exam.
    virtual int shareExam(const ClusterID &id, qulonglong fileId, const QString &fileName) = 0;
    /// Shares and sends a test paper.
    virtual int shareTest(const ClusterID &id, qulonglong fileId, const QString &fileName) = 0;
    /// Saves shared homework to the user's folder. Answered by updateTransferStatus().
    virtual int saveHomework(ChatMsgPtr &msgPtr, qlonglong folderId) = 0;
    /// Saves a shared exam to the user's folder. Answered by updateTransferStatus().
    virtual int saveExam(ChatMsgPtr &msgPtr, qlonglong folderId) = 0;
    /// saveExam() for an exam of the older kind.
    virtual int saveOldExam(ChatMsgPtr &msgPtr, qlonglong folderId) = 0;
    /// Shares failed homework again and then sends it, with the results of reSendCloudFile().
    virtual int reSendCloudHomework(ChatMsgPtr &msgPtr) = 0;
    /// The same for a failed exam.
    virtual int reSendCloudExam(ChatMsgPtr &msgPtr) = 0;
    /// The same for a failed test paper.
    virtual int reSendCloudTestPaper(ChatMsgPtr &msgPtr) = 0;

    // History and message operations

    /// Asks the server for \a count messages beside \a msgID: older ones when \a isForward, newer ones
    /// otherwise, and \a msgID itself too when \a isIncludeSvrID. The page is stored when it comes, on the
    /// engine's thread, and responseChatMsgs() follows only while the chat is open in the main chat or a
    /// floating one; a refused request is answered by nothing. Returns the key that the answer carries.
    virtual uint requestChatMsg(const ClusterID &clusterId, qulonglong msgID, uchar count,
                                bool isIncludeSvrID, bool isForward) = 0;
    /// Recalls a message that is at most \a timeLimit seconds old. Answered by undoChatMsg(). Like the next
    /// two, it acts on a delivered message only: while the message has no server id, or is still on its way,
    /// it logs one warning and sends nothing.
    virtual void cancelChatMsg(ChatMsgPtr &msgPtr, uint timeLimit = 120) = 0;
    /// Hides a message from all members, or shows it again. Answered by shieldingChatMsg() or
    /// recoverChatMsg(); refused as cancelChatMsg() is.
    virtual void showHideChatMsg(ChatMsgPtr &msgPtr, bool isVisible = false) = 0;
    /// Pins or unpins a message for all members. Answered by updateMessageToTopAck(); refused as
    /// cancelChatMsg() is.
    virtual void setMessageToTop(const ChatMsgPtr &msgPtr, bool isTop = true) = 0;
    /// Stops showing the pinned message to this user.
    virtual void closeMessageToTop(const ChatMsgPtr &msgPtr) = 0;

    // In-class lists. The chat of a live class itself is ChatInClassEngine.

    /// Asks for the classes of a course. Answered by receiveCourseClass().
    virtual void requestCourseClass(qulonglong courseId, qulonglong schoolId) = 0;
    /// Forgets the subscribed classes and all cached in-class messages.
    virtual void clearAllChatMessgeInClass() = 0;
    /// Forgets the cached in-class messages, except the combined list of all classes.
    virtual void clearNotAllChatMessgeInClass() = 0;
    /// Subscribes to \a listClassId, and fills \a listMsg with up to \a count + 1 cached messages of the
    /// first class that precede \a msgId (-1: the newest).
    virtual void resetSubscribe(const QList<ContactsID> &listClassId, QList<ChatMessage> &listMsg, int msgId,
                                int count) = 0;
    /// Fills \a listSubscriber with the subscribed classes.
    virtual void getSubscribe(QList<ContactsID> &listSubscriber) = 0;
    /// Fills \a listMsg with the cached images of a class.
    virtual void getAllImageMsgInClass(qulonglong classId, QList<ChatMessage> &listMsg) = 0;
    /// Copies the recalled and deleted state and the operator of \a msg to its cached copies.
    virtual void updateChatMsgInClass(const ChatMessage &msg) = 0;
    /// Marks the cached message \a msgID (if empty: the one with that sender, time and text) recalled
    /// (\a key 100) or deleted (101), and removes its image file.
    virtual void updateChatMsgInClass(int key, const QString &msgID, qulonglong opUID, qulonglong sender,
                                      int time, const QString &originalMsg) = 0;

    // Stored messages. The `bool` getters answer whether the message was found.

    /// Up to \a limit messages that end at \a lastMsgID (0: the newest), oldest first, with reports typed as
    /// this user may see them. False when the query failed. The type of the third argument picks the form:
    /// an `int` pages, a `qulonglong` gives a range, so two `quint64` variables ask for the range below.
    virtual bool queryChatMsgs(const ClusterID &id, std::vector<ChatMsgPtr> &listMsg, int limit,
                               qulonglong lastMsgID) = 0;
    /// The same for the messages from \a srcMsgID to \a destMsgID, both included.
    virtual bool queryChatMsgs(const ClusterID &id, std::vector<ChatMsgPtr> &listMsg, qulonglong srcMsgID,
                               qulonglong destMsgID) = 0;
    /// A message by the id that this device gave it.
    virtual bool getChatMsgByLocalID(const ClusterID &id, qulonglong localID, ChatMsgPtr &msg) = 0;
    /// A message by the bizLocalID of a send's outcome.
    virtual bool getBizChatMsgByLocalID(const ClusterID &id, qulonglong localID, ChatMsgPtr &msg) = 0;
    /// A message by the server's id.
    virtual bool getChatMsgByMsgID(const ClusterID &id, qulonglong msgID, ChatMsgPtr &msg) = 0;
    /// The message that carries the notice \a contentID.
    virtual bool getChatMsgByNoticeContentID(const ClusterID &id, qulonglong contentID, ChatMsgPtr &msg) = 0;
    /// The cluster's newest message.
    virtual bool getLastChatMsg(const ClusterID &id, ChatMsgPtr &msgPtr) = 0;
    /// The unread messages of all visible sessions that are not muted, and of the questionnaire; INT_MAX when
    /// there are more. Any thread.
    virtual int getAllUnreadCount() = 0;
    /// The unread messages of one session; 0 when there is none, INT_MAX when there are more.
    virtual int getUnreadCount(const ClusterID &id) = 0;
    /// Deletes every stored message, empties every session and emits clearAllChatMsg(). False when the
    /// messages could not be deleted.
    virtual bool clearAllChatMessage() = 0;
    /// Deletes a message on this device. Emits updateSessions() if it was its session's preview, then
    /// deleteChatMsg(). Always true.
    virtual bool deleteMessage(const ChatMsgPtr &msgPtr) = 0;
    /// Records whether a voice message was played, and emits clearPlayedStatus() once stored. Always true.
    virtual bool setIsPlayedStatus(ChatMsgPtr &msgPtr, bool bPlayed) = 0;
    /// Stores the message's extra JSON. True when written.
    virtual bool updateChatMsgExtra(const ChatMsgPtr &msgPtr) = 0;
    /// Sets one key of a stored message's extra JSON. True when written.
    virtual bool updateChatMsgExtra(const ClusterID &id, qulonglong localId, const QString &objName,
                                    const QVariant &value) = 0;
    /// Sets one key of a stored message's content JSON. True when written.
    virtual bool updateChatMsgContent(const ClusterID &id, qulonglong localId, const QString &objName,
                                      const QVariant &value) = 0;

    // The session list. Changes to a cluster that has no session do nothing.

    /// Replaces \a sessions by copies of the visible sessions, as this user may see them.
    virtual void getSessions(Sessions &sessions) = 0;
    /// The engine's own session object, hidden or not; null when there is none.
    virtual SessionPtr findSession(const ClusterID &id) = 0;
    /// Hides a session, closes its chat and marks it read. Answered by deleteSessions(), unless the session
    /// is shown again before the contacts engine has answered.
    virtual void hideSession(const ClusterID &id) = 0;
    /// Makes a session visible again and returns it, or null. Emits nothing.
    virtual SessionPtr showSession(const ClusterID &id) = 0;
    /// Moves the read cursor forward, at most to the session's last message, and tells the server.
    virtual void updateSvrIndex(const ClusterID &id, qulonglong msgID) = 0;
    /// Moves the read cursor forward on this device only.
    virtual void updateLocalSvrIndex(const ClusterID &id, qulonglong msgID) = 0;
    /// Sets the session's first unread message.
    virtual void updateTopMsg(const ClusterID &id, qulonglong topMsgID) = 0;
    /// Sets the unread count; emits updateSessions() if it changed.
    virtual void updateUnreadCount(const ClusterID &id, uint count) = 0;
    /// Sets the mention flag; emits updateSessions() if it changed.
    virtual void setIsMentionMe(const ClusterID &id, bool isMentionMe) = 0;
    /// Answered by responseMentions(): from the server the first time since request(), afterwards at once
    /// from the stored messages, from \a msgIDIndex on.
    virtual void requestMentions(const ClusterID &id, qulonglong msgIDIndex) = 0;

    // Local folders and paths

    /// The folder of chat images.
    virtual QString getChatImageFolder() = 0;
    /// The folder of their thumbnails.
    virtual QString getChatImageTinyFolder() = 0;
    /// Where a chat image is kept.
    virtual QString getChatImageFile(const QString &imgUuid) = 0;
    /// Where its thumbnail is kept.
    virtual QString getChatImageThumbnail(const QString &imgUuid) = 0;
    /// The folder of voice messages.
    virtual QString getChatAudioFolder() = 0;
    /// Where a voice message is kept.
    virtual QString getChatAudioPath(const QString &audioUuid) = 0;
    /// The folder of a class's images of one quality.
    virtual QString getChatImageInClassDir(const ContactsID &id, ChatImageQuality imageQuality) = 0;
    /// Where an image of a class is kept; by default the one of low quality.
    virtual QString getChatImageInClassPath(const ContactsID &id, const QString &imageId,
                                            ChatImageQuality imageQuality = ChatImageQuality(),
                                            const QString &suffix = QString()) = 0;
    /// The folder of a class's question images.
    virtual QString getQuestionImageDir(const ContactsID &id) = 0;
    /// Where a question image is kept.
    virtual QString getQuestionImagePath(const ContactsID &id, const QString &imageId,
                                         const QString &suffix = QString()) = 0;

    // Translation

    /// Translates \a text for a message, on the engine's thread. Answered by updateTranslate().
    virtual void translateMessage(const ChatMsgPtr &msgPtr, const QString &text, const QString &from,
                                  const QString &to) = 0;
    /// Records whether the translation is shown. Emits updateTranslateDisplayStatus().
    virtual void setTranslateMessageDisplayStatus(ChatMsgPtr &msgPtr,
                                                  ChatMsg::TranslateDisplayStatus status) = 0;
    /// translateMessage() for an in-class message. Answered by updateTranslateInClass().
    virtual void translateMessageInClass(qulonglong id, const QString &text, const QString &from,
                                         const QString &to) = 0;
    /// The same record for an in-class message. Emits updateTranslateDisplayStatusInClass().
    virtual void setTranslateMessageDisplayStatusInClass(qulonglong id,
                                                         ChatMessage::TranslateDisplayStatus status) = 0;

    // Signed queries and addresses, for callers that share content themselves

    /// The query that shares a cloud-disk or course file.
    virtual QUrlQuery makeFileShareQuery(qulonglong fileId, bool isFromClassFile = false,
                                         qulonglong courseId = 0) = 0;
    /// Where that query goes.
    virtual QString makeFileShareUrl(bool isFromClassFile = false) = 0;
    /// The query that shares homework.
    virtual QUrlQuery makeHomeworkShareQuery(qulonglong fileId) = 0;
    /// Where that query goes.
    virtual QString makeHomeworkShareUrl() = 0;
    /// The query that shares an exam or a test paper.
    virtual QUrlQuery makeExamShareQuery(qulonglong fileId, int type) = 0;
    /// Where that query goes.
    virtual QString makeExamShareUrl() = 0;
    /// The query that shares a file of a chat.
    virtual QUrlQuery makeImFileShareQuery(qulonglong fileId) = 0;
    /// Where that query goes.
    virtual QString makeImFileShareUrl() = 0;

    // Other operations

    /// The next local id for an in-class message: 1, 2, 3 and so on for the life of the process.
    virtual int getCurMsgIdInClass() = 0;
    /// Stores and shows the tip that the user cannot write to this cluster.
    virtual void makeClusterInvalidTip(const ClusterID &id, bool isClusterValid) = 0;
    /// Keeps \a coverImage as the cover of a video message.
    virtual void saveVideoMsgCoverImage(const QString &imageId, QImage &coverImage) = 0;
    /// Sets \a info to the evaluation of an assistant's message; leaves it alone when there is none.
    virtual void getClusterAssistantEvaInfo(const ClusterID &id, qulonglong msgId,
                                            AssistantEvaluateInfoPtr &info) = 0;
    /// Stores an evaluation, in place of an earlier one of the same message.
    virtual void updateClusterAssistantEvaInfo(const AssistantEvaluateInfoPtr &info) = 0;
    /// The extra JSON with which \a msg is passed on.
    virtual QString makeShareExtra(const ChatMsgPtr &msg) = 0;
    /// Forwards \a msgs to each cluster, one after the other, from a worker thread.
    virtual void batchForward(const std::vector<ClusterID> &clusterIds,
                              const std::vector<ChatMsgPtr> &msgs) = 0;
    /// Saves the files and images of \a msgs under \a savePath. Answered by batchSaveAsFinished().
    virtual void batchSaveAs(const QString &savePath, const std::vector<ChatMsgPtr> &msgs) = 0;
    /// A message as plain text.
    virtual QString msgToString(const ChatMsgPtr &msg) = 0;
    /// Stops the periodic check for overdue sends and for the questionnaire, and with it the giving up of
    /// unanswered fetches and of online member removals that were not undone in time.
    virtual void stopWaitThreadWorker() = 0;
    /// Fetches the last message of those sessions whose preview is unknown, a few each second, the last of
    /// the list first. Each is answered by updateSessions().
    virtual void requestSessionsLatestChatMsgs(QList<SessionPtr> &sessionList) = 0;

Q_SIGNALS:
    /// init() has loaded the sessions.
    void initComplete();
    /// The cluster holds sensitive content of the kind \a infoType. For a warned message that was not stored
    /// yet, this and updateFraudComplaintsTip() come once it is, however late.
    void capturedSensitiveInfo(const ClusterID &id, int infoType = 0);
    /// These sessions changed. An empty list tells that the synchronisation has ended.
    void updateSessions(const Sessions &sessions, bool syncComplete = true);
    /// These sessions leave the list.
    void deleteSessions(const Sessions &sessions);
    /// These sessions are new, or shown again. \a syncComplete is false while more of a snapshot follows.
    void addSessions(const Sessions &sessions, bool syncComplete = true);
    /// A message arrived in a cluster that is not muted: the occasion for a notification.
    void noticeChatMsg(const ChatMsgPtr &msg);
    /// A cluster has a new notice.
    void clusterNoticeRemind(const QString &noticeContent, qulonglong contentId, qulonglong groupId,
                             qulonglong creatorId);
    /// A new message, sent or received, for an open chat.
    void receiveChatMsg(const ChatMsgPtr &msg, bool isNeedToBottom = true);
    /// These messages changed.
    void updateChatMsgs(const std::vector<ChatMsgPtr> &msgs);
    /// The page that requestChatMsg() returned \a key for is stored; read it with queryChatMsgs(). Emitted on
    /// the engine's thread once the page's last part is stored (and its quoted messages fetched, 30 s at
    /// most), only for a chat that is open then; a page of a closed chat is stored without it.
    void responseChatMsgs(const ClusterID &id, qulonglong localMsgID, uchar num, bool isForward,
                          bool isIncludeTarget, uint key);
    /// A message was deleted, or makes way for its resend.
    void deleteChatMsg(const ChatMsgPtr &msgPtr);
    /// A message was recalled.
    void undoChatMsg(const ChatMsgPtr &msgPtr);
    /// A message was pinned or unpinned.
    void messageToTopChatMsg(const ChatMsgPtr &msgPtr, bool isTop);
    /// A message was hidden.
    void shieldingChatMsg(const ChatMsgPtr &msgPtr);
    /// A hidden message is shown again.
    void recoverChatMsg(const ChatMsgPtr &msgPtr);
    /// setIsPlayedStatus() has stored the message's state.
    void clearPlayedStatus(const ChatMsgPtr &msgPtr);
    /// All messages were deleted.
    void clearAllChatMsg();
    /// The open chat \a id should load its messages afresh.
    void resetChatMsg(const ClusterID &id);
    /// The ids of the messages that mention the user; answers requestMentions().
    void responseMentions(const ClusterID &id, const std::vector<quint64> &mentions);
    /// Never emitted; see ChatInClassEngine.
    void receiveMsgInClass(const std::vector<ChatMessage> &msgs);
    /// Never emitted.
    void receiveBoltTipMsgInClass(bool isBolt, bool bShowBoltMsg);
    /// Never emitted.
    void resendMessageInClass(qulonglong msgId);
    /// Never emitted.
    void foundSensitiveChatInClass(const std::string &msg);
    /// A transfer knows the name of its file.
    void updateTransferReady(const ChatMsgPtr &msgPtr, const QString &fileName);
    /// A transfer made progress.
    void updateTransferProcess(const ChatMsgPtr &msgPtr, const QString &speed, const QString &remainingTime,
                               qlonglong transferSize, qlonglong totalSize);
    /// The message's transfer status changed. An \a errorNo of 1 means no error.
    void updateTransferStatus(const ChatMsgPtr &msgPtr, int errorNo = 1);
    /// Never emitted.
    void updateTransferProcessInClass(qulonglong msgId, const QString &speed, const QString &remainingTime,
                                      qlonglong transferSize, qlonglong totalSize);
    /// Never emitted.
    void updateTransferStatusInClass(const ChatMessage &msg);
    /// The server did not acknowledge the message in time; it is marked failed.
    void msgSendTimeout(const ChatMsgPtr &msgPtr, qulonglong bizLocalID);
    /// The server acknowledged the message, which now has its server id.
    void msgSendSuccess(const ChatMsgPtr &msgPtr, qulonglong bizLocalID, bool replaceMsg = false);
    /// The message was refused; it is marked failed.
    void msgSendFailure(const ChatMsgPtr &msgPtr, qulonglong bizLocalID);
    /// An in-class message was not acknowledged in time. This engine sends none; see ChatInClassEngine.
    void msgSendTimeoutInClass(qulonglong msgId);
    /// Never emitted.
    void msgSendSuccessInClass(qulonglong msgId);
    /// Never emitted.
    void receiveImageInClass(const ContactsID &id, const QString &imageId);
    /// Never emitted.
    void receiveQuestionImage(const ContactsID &id, const QString &imageId);
    /// A translation began, failed or gave the text \a dest.
    void updateTranslate(const ChatMsgPtr &msgPtr, TranslateState state, const QString &dest);
    /// A translation is now shown or hidden.
    void updateTranslateDisplayStatus(const ChatMsgPtr &msgPtr);
    /// updateTranslate() for an in-class message.
    void updateTranslateInClass(qulonglong id, ChatMessageTranslateState state, const QString &dest);
    /// updateTranslateDisplayStatus() for an in-class message.
    void updateTranslateDisplayStatusInClass(qulonglong id, ChatMessage::TranslateDisplayStatus status);
    /// The classes of a course with their names; answers requestCourseClass().
    void receiveCourseClass(const QList<QPair<ContactsID, QString>> &listClassID2Name);
    /// The chat just opened has this pinned message.
    void stickMessage(const ChatMsgPtr &msg);
    /// A chat was opened: take down the pinned message shown so far.
    void hideStickMessage(const ClusterID &id);
    /// The server acknowledged a pin: \a msg is the tip, \a destMsg the pinned message.
    void updateMessageToTopAck(const ChatMsgPtr &msg, const ChatMsgPtr &destMsg);
    /// Every item of a batchSaveAs() has ended.
    void batchSaveAsFinished(const QString &multiSelectId, bool hasError, bool hasSuccess);
    /// The warning against fraud belongs beside this message.
    void updateFraudComplaintsTip(const ChatMsgPtr &msg);

private Q_SLOTS:
    /// Stops the engine's timers, on its own thread as that ends.
    virtual void threadFinished() = 0;

private:
    static QThread *m_pThread;
    static std::atomic<ChatEngine *> m_pInstance;
    static QReadWriteLock m_lock;
};

} // namespace IxoEngine
