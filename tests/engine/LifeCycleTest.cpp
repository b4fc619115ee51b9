/*
 * Checks the chat engine from outside, first as its meta-object describes it and then as it runs.
 * The first tests pin the number, order and spelling of the facade's signals and slots, and
 * require that signal parameters and server message handlers have types a queued call can carry.
 * The others release and recreate the engine, also under traffic from a second thread, and follow
 * signals from the survey manager through to the engine's own. The fixture's engine pointer is
 * shared by all of this, so a test that releases the engine has to set it again.
 */
#include "IxoChatEngine/SurveyManager.h"
#include "harness/EngineTest.h"
#include "harness/LogCapture.h"
#include "platform/serverproxy/Connection.h"
#include "platform/serverproxy/CourseMessages.h"
#include "platform/serverproxy/GroupChatMessages.h"

#include <QMetaMethod>
#include <QRegularExpression>

#include <future>

using namespace IxoChatEngine;
using namespace Testing;

namespace {

using LifeCycle = EngineTest;

/// \a type as a caller outside the engine's namespace spells it.
QByteArray qualified(const QByteArray &type)
{
    // Matches a name with a capital first letter unless a colon or word character stands before
    // it, or it begins like a Qt class with Q and another capital. So
    // QList<QPair<ContactsID,QString> > becomes QList<QPair<IxoEngine::ContactsID,QString> >, and
    // in ChatMessage::TranslateDisplayStatus only ChatMessage gets the prefix, because the second
    // name follows a colon. Names in small letters, such as qulonglong or std::vector, stay as
    // they are.
    static const QRegularExpression ownName(QStringLiteral("(?<![:\\w])(?!Q[A-Z])([A-Z]\\w*)"));
    return QString::fromLatin1(type).replace(ownName, QStringLiteral("IxoEngine::\\1")).toLatin1();
}

// Code that connects or invokes by name finds a mismatch only at run time, so the facade's names,
// counts and parameter types are pinned here.
TEST_F(LifeCycle, FacadeHasItsMethodsAndEverySignalCanBeQueued)
{
    const QMetaObject &meta = ChatEngine::staticMetaObject;
    // qt_metacast compares class names as text along the inheritance chain and gives null when
    // none fits. The engine must therefore answer to the facade's name including its namespace,
    // whatever class implements it.
    EXPECT_EQ(engine->qt_metacast("IxoEngine::ChatEngine"), engine);
    // methodCount() includes inherited methods, and subtracting the offset leaves those that the
    // facade declares. The 214 are 51 signal forms and 163 others; a new default argument raises
    // the number as well, since it adds a shortened form.
    EXPECT_EQ(meta.methodCount() - meta.methodOffset(), 214);

    int signalForms = 0;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        // Only signals need types that can be queued here. Several slots take a reference to be
        // filled or changed, such as ChatMsgPtr&, which Qt cannot store for a queued call.
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        ++signalForms;
        for (const QByteArray &type : method.parameterTypes()) {
            // The lookup goes by the spelling in the signature and gives UnknownType for a name
            // that was never registered. A queued connection needs the id to copy the argument
            // into an event; without it Qt prints a warning and the receiver is not called.
            const int id = QMetaType::type(type);
            EXPECT_NE(id, QMetaType::UnknownType) << type.constData();
            // Both spellings must lead to one id, so that a host that writes the namespace and the
            // engine that leaves it out mean the same type. Were both unknown, this check would
            // pass, and the one before it would fail.
            EXPECT_EQ(QMetaType::type(qualified(type)), id) << qualified(type).constData();
        }
    }
    // Counts forms and not names: updateSessions(Sessions,bool) and updateSessions(Sessions) are
    // two of the 51.
    EXPECT_EQ(signalForms, 51);
}

/// The facade's signals and slots as its host sees them, in order: each shortened form of a default argument
/// is a method of its own.
TEST_F(LifeCycle, FacadeMethodsKeepTheirOrder)
{
    // The 51 signal forms come first, as moc places signals before slots, and init() opens the
    // rest. Within a method the full form precedes the shorter ones, so sentTextChatMsg goes from
    // six parameters down to two. Types are spelled as the meta-object gives them: a plain
    // parameter reads qulonglong, while quint64 remains inside std::vector and before an asterisk.
    // A reference to a constant shows as the bare type, and only one that can be written through
    // keeps its ampersand.
    const std::vector<QByteArray> expected = {
        "initComplete()",
        "capturedSensitiveInfo(ClusterID,int)",
        "capturedSensitiveInfo(ClusterID)",
        "updateSessions(Sessions,bool)",
        "updateSessions(Sessions)",
        "deleteSessions(Sessions)",
        "addSessions(Sessions,bool)",
        "addSessions(Sessions)",
        "noticeChatMsg(ChatMsgPtr)",
        "clusterNoticeRemind(QString,qulonglong,qulonglong,qulonglong)",
        "receiveChatMsg(ChatMsgPtr,bool)",
        "receiveChatMsg(ChatMsgPtr)",
        "updateChatMsgs(std::vector<ChatMsgPtr>)",
        "responseChatMsgs(ClusterID,qulonglong,uchar,bool,bool,uint)",
        "deleteChatMsg(ChatMsgPtr)",
        "undoChatMsg(ChatMsgPtr)",
        "messageToTopChatMsg(ChatMsgPtr,bool)",
        "shieldingChatMsg(ChatMsgPtr)",
        "recoverChatMsg(ChatMsgPtr)",
        "clearPlayedStatus(ChatMsgPtr)",
        "clearAllChatMsg()",
        "resetChatMsg(ClusterID)",
        "responseMentions(ClusterID,std::vector<quint64>)",
        "receiveMsgInClass(std::vector<ChatMessage>)",
        "receiveBoltTipMsgInClass(bool,bool)",
        "resendMessageInClass(qulonglong)",
        "foundSensitiveChatInClass(std::string)",
        "updateTransferReady(ChatMsgPtr,QString)",
        "updateTransferProcess(ChatMsgPtr,QString,QString,qlonglong,qlonglong)",
        "updateTransferStatus(ChatMsgPtr,int)",
        "updateTransferStatus(ChatMsgPtr)",
        "updateTransferProcessInClass(qulonglong,QString,QString,qlonglong,qlonglong)",
        "updateTransferStatusInClass(ChatMessage)",
        "msgSendTimeout(ChatMsgPtr,qulonglong)",
        "msgSendSuccess(ChatMsgPtr,qulonglong,bool)",
        "msgSendSuccess(ChatMsgPtr,qulonglong)",
        "msgSendFailure(ChatMsgPtr,qulonglong)",
        "msgSendTimeoutInClass(qulonglong)",
        "msgSendSuccessInClass(qulonglong)",
        "receiveImageInClass(ContactsID,QString)",
        "receiveQuestionImage(ContactsID,QString)",
        "updateTranslate(ChatMsgPtr,TranslateState,QString)",
        "updateTranslateDisplayStatus(ChatMsgPtr)",
        "updateTranslateInClass(qulonglong,ChatMessageTranslateState,QString)",
        "updateTranslateDisplayStatusInClass(qulonglong,ChatMessage::TranslateDisplayStatus)",
        "receiveCourseClass(QList<QPair<ContactsID,QString> >)",
        "stickMessage(ChatMsgPtr)",
        "hideStickMessage(ClusterID)",
        "updateMessageToTopAck(ChatMsgPtr,ChatMsgPtr)",
        "batchSaveAsFinished(QString,bool,bool)",
        "updateFraudComplaintsTip(ChatMsgPtr)",
        "init()",
        "request()",
        "chatWith(ClusterID,ClusterID)",
        "floatChatWith(ClusterID)",
        "closeFloatChatWith(ClusterID)",
        "isChatWith(ClusterID)",
        "isFloatChatWith(ClusterID)",
        "setBlocking(ClusterID,bool)",
        "isBlocking(ClusterID)",
        "setFloatChatBlocking(ClusterID,bool)",
        "isFloatChatBlocking(ClusterID)",
        "setCurrentSelectedTab(int)",
        "getCurrentSelectedTab()",
        "sentTextChatMsg(ClusterID,QString,std::vector<quint64>,qulonglong,QString,quint64*)",
        "sentTextChatMsg(ClusterID,QString,std::vector<quint64>,qulonglong,QString)",
        "sentTextChatMsg(ClusterID,QString,std::vector<quint64>,qulonglong)",
        "sentTextChatMsg(ClusterID,QString,std::vector<quint64>)",
        "sentTextChatMsg(ClusterID,QString)",
        "sentRichTextChatMsg(ChatMsgType,ClusterID,qulonglong,QString,QString,int,int,int,int)",
        "sentRichTextChatMsg(ClusterID,ChatMsgType,QString,QString,quint64*)",
        "sentRichTextChatMsg(ClusterID,ChatMsgType,QString,QString)",
        "sentRichTextChatMsg(ClusterID,ChatMsgType,QString)",
        "sentRichTextChatMsgLocal(ClusterID,ChatMsgType,QString,QString,quint64*,qulonglong)",
        "sentRichTextChatMsgLocal(ClusterID,ChatMsgType,QString,QString,quint64*)",
        "sentRichTextChatMsgLocal(ClusterID,ChatMsgType,QString,QString)",
        "sentRichTextChatMsgLocal(ClusterID,ChatMsgType,QString)",
        "reSendRichTextChatMsg(ChatMsgPtr&)",
        "operateNoticeOnTop(ChatMsgPtr)",
        "sentNoAttachChatMsg(ChatMsgType,ClusterID,QString,QString,std::vector<quint64>,quint64*)",
        "sentNoAttachChatMsg(ChatMsgType,ClusterID,QString,QString,std::vector<quint64>)",
        "sentNoAttachChatMsg(ChatMsgType,ClusterID,QString,QString)",
        "sentNoAttachChatMsg(ChatMsgType,ClusterID,QString)",
        "sentAttachChatMsg(ChatMsgType,ClusterID,qulonglong,const char*,QString,QString,quint64*)",
        "sentAttachChatMsg(ChatMsgType,ClusterID,qulonglong,const char*,QString,QString)",
        "sentAttachChatMsg(ChatMsgType,ClusterID,qulonglong,const char*,QString)",
        "sendImage(ClusterID,QUrl,qulonglong)",
        "sendImage(ClusterID,QUrl)",
        "sendImage(ClusterID,QUrl,qulonglong,qulonglong,qulonglong)",
        "sendImage(ClusterID,QUrl,qulonglong,qulonglong)",
        "reSendSharedImage(ChatMsgPtr&)",
        "sendCloudImage(ClusterID,qulonglong,qulonglong,qulonglong)",
        "shareImage(std::vector<ClusterID>,uint,QString,QString,QString)",
        "shareFile(ChatMsgType,ClusterID,uint,QString,QString,qulonglong,QString,quint64*)",
        "shareFile(ChatMsgType,ClusterID,uint,QString,QString,qulonglong,QString)",
        "shareFile(ChatMsgType,ClusterID,uint,QString,QString,qulonglong)",
        "shareFile(ChatMsgType,ClusterID,uint,QString,QString)",
        "shareCloudFile(ChatMsgType,ClusterID,uint,QString,QString,QString)",
        "thumbnailDownloadComplete(ChatMsgPtr&,bool)",
        "decodeThumbnail(QJsonObject)",
        "localSaveThumbnail(QString,QImage&,int)",
        "localSaveThumbnail(QString,QImage&)",
        "resendMsg(ChatMsgPtr&,bool)",
        "resendMsg(ChatMsgPtr&)",
        "sendLocalFile(ClusterID,qlonglong,QString,qulonglong,qulonglong)",
        "sendLocalFile(ClusterID,qlonglong,QString,qulonglong)",
        "sendLocalFile(ClusterID,qlonglong,QString)",
        "sendCloudFile(ClusterID,int,qulonglong,QString,qulonglong,qulonglong,qulonglong,bool,uint,QString)",
        "sendCloudFile(ClusterID,int,qulonglong,QString,qulonglong,qulonglong,qulonglong,bool,uint)",
        "sendCloudFile(ClusterID,int,qulonglong,QString,qulonglong,qulonglong,qulonglong,bool)",
        "sendCloudFile(ClusterID,int,qulonglong,QString,qulonglong,qulonglong,qulonglong)",
        "processSendCloudFile(ClusterID,int,qulonglong,QString,qulonglong,uint,QString,QString,qulonglong,"
        "qulonglong,bool)",
        "processSendCloudFile(ClusterID,int,qulonglong,QString,qulonglong,uint,QString,QString,qulonglong,"
        "qulonglong)",
        "reSendLocalFile(ChatMsgPtr&)",
        "reSendCloudFile(ChatMsgPtr&)",
        "closeSendFileTask(ChatMsgPtr&)",
        "fileDownload(ChatMsgPtr&,VelistoFileType,QString,QString*)",
        "fileDownload(ChatMsgPtr&,VelistoFileType,QString)",
        "fileDownload(ChatMsgPtr&,VelistoFileType)",
        "imageDownload(ChatMsgPtr&,QString*)",
        "imageDownload(ChatMsgPtr&)",
        "fileSaveToCloud(ChatMsgPtr&,qlonglong)",
        "fileSaveToOrgCloud(ChatMsgPtr&,qlonglong,qlonglong)",
        "hasFileTransferTask(ChatMsgPtr&)",
        "shareHomework(ClusterID,qulonglong,QString)",
        "shareExam(ClusterID,qulonglong,QString)",
        "shareTest(ClusterID,qulonglong,QString)",
        "saveHomework(ChatMsgPtr&,qlonglong)",
        "saveExam(ChatMsgPtr&,qlonglong)",
        "saveOldExam(ChatMsgPtr&,qlonglong)",
        "reSendCloudHomework(ChatMsgPtr&)",
        "reSendCloudExam(ChatMsgPtr&)",
        "reSendCloudTestPaper(ChatMsgPtr&)",
        "requestChatMsg(ClusterID,qulonglong,uchar,bool,bool)",
        "cancelChatMsg(ChatMsgPtr&,uint)",
        "cancelChatMsg(ChatMsgPtr&)",
        "showHideChatMsg(ChatMsgPtr&,bool)",
        "showHideChatMsg(ChatMsgPtr&)",
        "setMessageToTop(ChatMsgPtr,bool)",
        "setMessageToTop(ChatMsgPtr)",
        "closeMessageToTop(ChatMsgPtr)",
        "requestCourseClass(qulonglong,qulonglong)",
        "clearAllChatMessgeInClass()",
        "clearNotAllChatMessgeInClass()",
        "resetSubscribe(QList<ContactsID>,QList<ChatMessage>&,int,int)",
        "getSubscribe(QList<ContactsID>&)",
        "getAllImageMsgInClass(qulonglong,QList<ChatMessage>&)",
        "updateChatMsgInClass(ChatMessage)",
        "updateChatMsgInClass(int,QString,qulonglong,qulonglong,int,QString)",
        "queryChatMsgs(ClusterID,std::vector<ChatMsgPtr>&,int,qulonglong)",
        "queryChatMsgs(ClusterID,std::vector<ChatMsgPtr>&,qulonglong,qulonglong)",
        "getChatMsgByLocalID(ClusterID,qulonglong,ChatMsgPtr&)",
        "getBizChatMsgByLocalID(ClusterID,qulonglong,ChatMsgPtr&)",
        "getChatMsgByMsgID(ClusterID,qulonglong,ChatMsgPtr&)",
        "getChatMsgByNoticeContentID(ClusterID,qulonglong,ChatMsgPtr&)",
        "getLastChatMsg(ClusterID,ChatMsgPtr&)",
        "getAllUnreadCount()",
        "getUnreadCount(ClusterID)",
        "clearAllChatMessage()",
        "deleteMessage(ChatMsgPtr)",
        "setIsPlayedStatus(ChatMsgPtr&,bool)",
        "updateChatMsgExtra(ChatMsgPtr)",
        "updateChatMsgExtra(ClusterID,qulonglong,QString,QVariant)",
        "updateChatMsgContent(ClusterID,qulonglong,QString,QVariant)",
        "getSessions(Sessions&)",
        "findSession(ClusterID)",
        "hideSession(ClusterID)",
        "showSession(ClusterID)",
        "updateSvrIndex(ClusterID,qulonglong)",
        "updateLocalSvrIndex(ClusterID,qulonglong)",
        "updateTopMsg(ClusterID,qulonglong)",
        "updateUnreadCount(ClusterID,uint)",
        "setIsMentionMe(ClusterID,bool)",
        "requestMentions(ClusterID,qulonglong)",
        "getChatImageFolder()",
        "getChatImageTinyFolder()",
        "getChatImageFile(QString)",
        "getChatImageThumbnail(QString)",
        "getChatAudioFolder()",
        "getChatAudioPath(QString)",
        "getChatImageInClassDir(ContactsID,ChatImageQuality)",
        "getChatImageInClassPath(ContactsID,QString,ChatImageQuality,QString)",
        "getChatImageInClassPath(ContactsID,QString,ChatImageQuality)",
        "getChatImageInClassPath(ContactsID,QString)",
        "getQuestionImageDir(ContactsID)",
        "getQuestionImagePath(ContactsID,QString,QString)",
        "getQuestionImagePath(ContactsID,QString)",
        "translateMessage(ChatMsgPtr,QString,QString,QString)",
        "setTranslateMessageDisplayStatus(ChatMsgPtr&,ChatMsg::TranslateDisplayStatus)",
        "translateMessageInClass(qulonglong,QString,QString,QString)",
        "setTranslateMessageDisplayStatusInClass(qulonglong,ChatMessage::TranslateDisplayStatus)",
        "makeFileShareQuery(qulonglong,bool,qulonglong)",
        "makeFileShareQuery(qulonglong,bool)",
        "makeFileShareQuery(qulonglong)",
        "makeFileShareUrl(bool)",
        "makeFileShareUrl()",
        "makeHomeworkShareQuery(qulonglong)",
        "makeHomeworkShareUrl()",
        "makeExamShareQuery(qulonglong,int)",
        "makeExamShareUrl()",
        "makeImFileShareQuery(qulonglong)",
        "makeImFileShareUrl()",
        "getCurMsgIdInClass()",
        "makeClusterInvalidTip(ClusterID,bool)",
        "saveVideoMsgCoverImage(QString,QImage&)",
        "getClusterAssistantEvaInfo(ClusterID,qulonglong,AssistantEvaluateInfoPtr&)",
        "updateClusterAssistantEvaInfo(AssistantEvaluateInfoPtr)",
        "makeShareExtra(ChatMsgPtr)",
        "batchForward(std::vector<ClusterID>,std::vector<ChatMsgPtr>)",
        "batchSaveAs(QString,std::vector<ChatMsgPtr>)",
        "msgToString(ChatMsgPtr)",
        "stopWaitThreadWorker()",
        "requestSessionsLatestChatMsgs(QList<SessionPtr>&)",
        "threadFinished()",
    };
    const QMetaObject &meta = ChatEngine::staticMetaObject;
    std::vector<QByteArray> actual;
    // Starts behind the inherited methods, so entry 0 of the list is the facade's first signal and
    // a method added to QObject does not shift the comparison.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        actual.push_back(meta.method(i).methodSignature());
    // Compares length, order and text at once, so an inserted, renamed or moved method fails even
    // where the totals above still hold.
    EXPECT_EQ(actual, expected);
}

// Looks at the class behind the facade. Its handlers are reached by name through the event queue,
// so nothing at compile time would reveal a parameter type that is not registered.
TEST_F(LifeCycle, ServerMessageHandlersCanBeInvokedQueuedByName)
{
    // metaObject() is virtual and describes the engine's actual class, while
    // ChatEngine::staticMetaObject stops at the facade.
    const QMetaObject &meta = *engine->metaObject();
    int handlers = 0;
    // The facade's methodCount() is the first index beyond everything the facade has or inherits,
    // so the loop sees only what the classes derived from it add.
    for (int i = ChatEngine::staticMetaObject.methodCount(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        const QList<QByteArray> types = method.parameterTypes();
        // A handler is recognised by its single parameter, spelled as a std::shared_ptr. One
        // declared through an alias such as ChatMsgPtr would not match and would be missing from
        // the count.
        if (types.size() != 1 || !types.front().startsWith("std::shared_ptr<"))
            continue;
        ++handlers;
        EXPECT_NE(QMetaType::type(types.front()), QMetaType::UnknownType)
            << method.methodSignature().constData();
    }
    // Guards the filter as well as the handlers: if the spelling changed and nothing matched, the
    // loop would check nothing and pass.
    EXPECT_EQ(handlers, 21);

    // A group message from the peer, filled only as far as this test needs. The cluster id and
    // type address the fixture's group, and msgId is the key by which the stored message is looked
    // up below.
    auto text = std::make_shared<ChatInGroup::Response>();
    text->clusterId = group.id();
    text->clusterType = quint16(group.type());
    text->msgId = 4711;
    text->sourceUid = Sandbox::Sandbox::peerUid;
    // Qt matches the name and the argument type as text, so the type in Q_ARG has to be written as
    // the handler's signature has it. True means only that a matching handler was found and the
    // call queued. The event keeps its own copy of the shared pointer.
    ASSERT_TRUE(QMetaObject::invokeMethod(engine, "onChatInGroup", Qt::QueuedConnection,
                                          Q_ARG(std::shared_ptr<ChatInGroup::Response>, text)));
    // The handler runs from the event queue, so the engine has to work it off before the message
    // can be looked up.
    settle();
    ChatMsgPtr stored;
    // Finding the message under the same id proves that the handler ran and stored it; the sender
    // is compared to show that its content came along.
    ASSERT_TRUE(engine->getChatMsgByMsgID(group, 4711, stored));
    EXPECT_EQ(stored->talkerUID(), Sandbox::Sandbox::peerUid);
}

// Covers the creation of the engine by two threads at once, and the state in which a new engine
// starts.
TEST_F(LifeCycle, RacingCallersGetOneEngineOnItsOwnThread)
{
    // The second call finds no engine left and must do no harm. Both come before the race, so that
    // neither caller is handed the fixture's earlier engine.
    ChatEngine::release();
    ChatEngine::release();

    // std::launch::async forces a second thread; with the default policy the call might be put off
    // until get(), and there would be no race.
    auto other = std::async(std::launch::async, &ChatEngine::instance);
    // Replaces the fixture's pointer, which referred to the engine released above.
    engine = ChatEngine::instance();
    EXPECT_EQ(other.get(), engine);
    // The engine must not live on the thread of whichever caller happened to create it, so the
    // thread is recognised by its name.
    EXPECT_EQ(engine->thread()->objectName(), "QThread-ChatEngineImpl");
    // A new engine has no tab selected, and -1 says so, since 0 could be a tab.
    EXPECT_EQ(engine->getCurrentSelectedTab(), -1);

    // Connected before init(), or the signal would be missed. The count is read without waiting,
    // so initComplete must have arrived, exactly once, by the time init() returns.
    SignalLog ready(engine, &ChatEngine::initComplete);
    engine->init();
    EXPECT_EQ(ready.count(), 1);
}

// Restarts the engine again and again while another thread keeps feeding it, to bring out calls
// that arrive during start-up or shut-down.
TEST_F(LifeCycle, StartsAndStopsCleanlyUnderTraffic)
{
    const LogCapture log;
    std::atomic_bool isRunning = true;
    // Each pass feeds the engine by three routes: a server message through the connection,
    // sessions from the contacts engine and a signal of the survey manager. There is no pause
    // between passes, so that a restart is likely to meet a delivery under way.
    auto traffic = std::async(std::launch::async, [&] {
        while (isRunning) {
            ServerProxy::Connection::instance().deliver(GetCourseClassList::Response());
            ServerProxy::Connection::instance().flush();
            Q_EMIT ContactsEngine::instance()->receiveSessions({sampleSession(group, 1)}, true, 0, 0, 1);
            Q_EMIT SurveyManager::instance().unreadCountChanged({});
        }
    });
    // Twenty restarts alternate two ways of stopping. In the ten even rounds the waiting worker is
    // stopped explicitly first; in the ten odd ones the restart comes with the request possibly
    // still open.
    for (int round = 0; round < 20; ++round) {
        // A named list is needed, because the method takes it by a reference that it may write
        // through.
        QList<SessionPtr> wanted{sampleSession(group, 1)};
        engine->requestSessionsLatestChatMsgs(wanted);
        if (round % 2 == 0)
            engine->stopWaitThreadWorker();
        restart();
    }
    // Must precede get(), which waits for the loop to end. get() also passes on an exception from
    // the traffic thread, and after it no further delivery from there can reach the log that is
    // checked next.
    isRunning = false;
    traffic.get();

    // This text in the log would mean that a callback ran directly on the thread that delivered
    // it.
    EXPECT_FALSE(log.contains("fallback to direct callback"));
    // Qt reports many threading mistakes only as warnings, such as a QThread destroyed while it
    // still runs or a timer stopped from another thread. The list of them has to be empty.
    EXPECT_EQ(log.qtWarnings(), QStringList());
}

// The engine passes the survey manager's three signals on as its own session signals, so a host
// needs to listen to the engine alone.
TEST_F(LifeCycle, RelaysTheQuestionnaire)
{
    // All three logs are connected before the first signal goes out, as a signal emitted earlier
    // would not be recorded.
    SignalLog added(engine, &ChatEngine::addSessions);
    SignalLog updated(engine, &ChatEngine::updateSessions);
    SignalLog deleted(engine, &ChatEngine::deleteSessions);
    const Sessions sessions{sampleSession(group, 1)};

    // Showing becomes addSessions, a changed unread count updateSessions, and hiding
    // deleteSessions. The order matters for the wait that follows, which relies on the hiding
    // being sent last.
    Q_EMIT SurveyManager::instance().showQuestionnaires(sessions, false);
    Q_EMIT SurveyManager::instance().unreadCountChanged(sessions);
    Q_EMIT SurveyManager::instance().hideQuestionnaires(sessions);
    // Only the last signal is waited for. The relayed signals arrive in the order in which they
    // were sent, so the other two logs are filled by then.
    ASSERT_TRUE(deleted.waitFor());
    // The false given to showQuestionnaires comes through unchanged. unreadCountChanged carries no
    // such flag, so the true expected with updateSessions is added on the way.
    EXPECT_EQ(added.last(), std::tuple(sessions, false));
    EXPECT_EQ(updated.last(), std::tuple(sessions, true));
}

} // namespace
