#include "IxoChatEngine/ChatListDataWorker.h"

#include "IxoChatEngine/SurveyManager.h"
#include "async/Mailbox.h"
#include "chatlist/ChatList.h"
#include "chatlist/ClusterFacts.h"
#include "chatlist/CourseRebuild.h"
#include "chatlist/LessonEvents.h"
#include "chatlist/LessonRules.h"
#include "chatlist/ListWiring.h"
#include "chatlist/OwnThread.h"
#include "chatlist/UnreadPoll.h"
#include "platform/contacts/ContactsEngine.h"
#include "platform/core/CoreEngine.h"
#include "platform/core/ImSignalObject.h"
#include "platform/course/CourseEngine.h"
#include "platform/course/CourseUtilities.h"
#include "support/Intervals.h"
#include "support/Logging.h"
#include "support/MetaTypes.h"
#include "support/NullMessage.h"
#include "support/ThreadedSingleton.h"

#include <QCoreApplication>

using namespace IxoChatEngine;

struct ChatListDataWorker::Private
{
    explicit Private(ChatListDataWorker &owner) : worker(owner) {}

    static inline std::atomic<ChatListDataWorker *> m_instance = nullptr;
    static inline QThread *m_workerThread = nullptr;
    static inline QReadWriteLock m_staticMutex{QReadWriteLock::NonRecursive};

    ChatListDataWorker &worker;
    OwnThread ownThread{worker};
    CourseLessons lessons;
    ChatList list{worker, lessons};
    CourseRows courseRows{worker, list, lessons};
    CourseRebuild courseRebuild{worker, list, lessons, courseRows};
    LessonEvents lessonEvents{list, lessons, courseRows};
    ListWiring wiring{worker, list};
};

namespace {

const QLatin1String userGuidanceKey("userGuidance");
const QLatin1String closeChatClassEntryKey("closeChatClassEntry");

/// Under the names that the worker's signals and slots use, and in full where a name lies in a namespace.
void registerChatListTypes()
{
    qRegisterMetaType<ChatListDataRange>("ChatListDataRange");
    registerSignalType<Sessions>("Sessions", "IxoEngine::Sessions");
    qRegisterMetaType<ChatListDataChange>("ChatListDataChange");
    registerSignalType<ClusterID>("ClusterID", "IxoEngine::ClusterID");
    qRegisterMetaType<SessionAuxiliaryData>("SessionAuxiliaryData");
    registerSignalType<QMap<ClusterID, SessionAuxiliaryData>>(
        "QMap<ClusterID,SessionAuxiliaryData>", "QMap<IxoEngine::ClusterID,SessionAuxiliaryData>");
    qRegisterMetaType<ChatListSortRequest>("ChatListSortRequest");
    registerSignalType<ChatMsgPtr>("ChatMsgPtr", "IxoEngine::ChatMsgPtr");
    qRegisterMetaType<QTextDocumentFragment>("QTextDocumentFragment");
    registerSignalType<QList<ClusterID>>("QList<ClusterID>", "QList<IxoEngine::ClusterID>");
    registerSignalType<std::vector<ClusterID>>("std::vector<ClusterID>", "std::vector<IxoEngine::ClusterID>");
    qRegisterMetaType<std::vector<quint64>>("std::vector<quint64>");
    qRegisterMetaType<std::function<void(int)>>("std::function<void(int)>");
}

/// Runs \a query later on the worker's thread, and \a callback with its result on \a context's.
template <typename Query, typename Callback>
void answerOnContext(QObject *worker, Query query, QObject *context, Callback callback)
{
    ixo_async::post(worker, [query, callback, mailbox = std::make_shared<ixo_async::Mailbox>(context)] {
        mailbox->post([callback, result = query()] { callback(result); });
    });
}

template <typename Step>
void forEachClusterOf(const Sessions &sessions, Step step)
{
    for (const SessionPtr &session : sessions) {
        if (session)
            step(session->clusterID());
    }
}

Sessions withGuidanceRows(Sessions sessions)
{
    if (CoreEngine::instance()->settingValue(userGuidanceKey, false).toBool())
        return sessions;

    const auto guidance = std::make_shared<Session>();
    guidance->setFsType(FakeSessionType::UserGuidance);
    sessions.push_back(guidance);
    sessions.push_back(SurveyManager::instance().session());
    return sessions;
}

} // namespace

ChatListDataWorker *ChatListDataWorker::instance()
{
    const ThreadedSingleton<ChatListDataWorker> singleton{Private::m_instance, Private::m_workerThread,
                                                          Private::m_staticMutex};
    const auto create = [] { return new ChatListDataWorker; };
    return singleton.instance("ChatListDataWorker", create, [](ChatListDataWorker &worker) {
        // So that a thread which release() could not wait for still cleans up after itself.
        QThread *thread = worker.thread();
        connect(thread, &QThread::finished, &worker, &QObject::deleteLater);
        // The thread that asked first may end long before a deferred delete of the thread object is due.
        if (const QCoreApplication *app = QCoreApplication::instance())
            thread->moveToThread(app->thread());
    });
}

// Unlike the other singletons, this one is let go even when its thread is stuck.
void ChatListDataWorker::release()
{
    const QWriteLocker locker(&Private::m_staticMutex);
    if (!Private::m_instance.exchange(nullptr))
        return;

    QThread *thread = std::exchange(Private::m_workerThread, nullptr);
    thread->quit();
    if (thread->wait(QDeadlineTimer(intervals().listWorkerStop))) {
        delete thread;
        return;
    }
    qCWarning(lcChatList) << "ChatListDataWorker: Thread did not finish in time, cleanup deferred";
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // It may have finished before the connection was made; a second deleteLater() is harmless.
    if (thread->isFinished())
        thread->deleteLater();
}

ChatListDataWorker::ChatListDataWorker(QObject *parent) : QObject(parent), d(std::make_unique<Private>(*this))
{
    registerChatListTypes();
}

ChatListDataWorker::~ChatListDataWorker() = default;

void ChatListDataWorker::initializeConnections()
{
    if (d->ownThread.carriedOver(__func__, &ChatListDataWorker::initializeConnections))
        return;
    d->wiring.followChats();
}

void ChatListDataWorker::checkSourceDataComplete()
{
    if (d->ownThread.carriedOver(__func__, &ChatListDataWorker::checkSourceDataComplete))
        return;
    d->wiring.loadOnceContactsAreSynchronised();
}

void ChatListDataWorker::initCourseSignalConnect()
{
    if (d->ownThread.carriedOver(__func__, &ChatListDataWorker::initCourseSignalConnect))
        return;
    d->wiring.followLessons();
}

void ChatListDataWorker::checkCourseSnapshotCompleted()
{
    if (d->ownThread.carriedOver(__func__, &ChatListDataWorker::checkCourseSnapshotCompleted))
        return;
    d->wiring.rebuildOnceCoursesAreComplete();
}

void ChatListDataWorker::onCourseSnapshotCompleted()
{
    if (d->ownThread.carriedOver(__func__, &ChatListDataWorker::onCourseSnapshotCompleted))
        return;
    d->courseRebuild.run();
}

void ChatListDataWorker::initData(const Sessions &initialSessions)
{
    if (d->ownThread.carriedOver(__func__, &ChatListDataWorker::initData, initialSessions))
        return;
    d->list.load(withGuidanceRows(initialSessions));
    logSortedRows(d->list.rows().all());
    Q_EMIT dataInitialized(d->list.rows().size());

    initializeConnections();
    if (!CoreEngine::instance()->configValue(closeChatClassEntryKey, 0).toBool())
        checkCourseSnapshotCompleted();
}

void ChatListDataWorker::sortData(const ChatListSortRequest &request)
{
    if (d->ownThread.carriedOver(__func__, &ChatListDataWorker::sortData, request))
        return;
    d->list.sort();
    const bool isSelected = request.hasSelection && d->list.rows().contains(request.selectedId);
    Q_EMIT sortFinished(d->list.rows().size(), isSelected ? request.selectedId : ClusterID());
}

void ChatListDataWorker::addSessions(const Sessions &sessions)
{
    d->ownThread.call(&ChatListDataWorker::addSessionsImpl, sessions);
}

void ChatListDataWorker::addSessionsImpl(const Sessions &sessions)
{
    if (d->ownThread.carriedOver(__func__, &ChatListDataWorker::addSessionsImpl, sessions))
        return;
    for (const SessionPtr &session : sessions)
        d->list.add(session);
}

void ChatListDataWorker::hideSessions(const Sessions &sessions)
{
    if (d->ownThread.carriedOver(__func__, &ChatListDataWorker::hideSessions, sessions))
        return;
    forEachClusterOf(sessions, [this](const ClusterID &id) { d->list.setVisible(id, false); });
}

void ChatListDataWorker::showSessions(const Sessions &sessions)
{
    if (d->ownThread.carriedOver(__func__, &ChatListDataWorker::showSessions, sessions))
        return;
    forEachClusterOf(sessions, [this](const ClusterID &id) { d->list.setVisible(id, true); });
}

void ChatListDataWorker::removeSessions(const Sessions &sessions)
{
    if (d->ownThread.carriedOver(__func__, &ChatListDataWorker::removeSessions, sessions))
        return;
    forEachClusterOf(sessions, [this](const ClusterID &id) { d->list.remove(id); });
}

void ChatListDataWorker::updateSessions(const Sessions &sessions)
{
    if (d->ownThread.carriedOver(__func__, &ChatListDataWorker::updateSessions, sessions))
        return;
    for (const SessionPtr &session : sessions)
        d->list.update(session);
}

void ChatListDataWorker::hideSchoolTeacherSession(const ClusterID &clusterId)
{
    d->ownThread.call(&ChatListDataWorker::hideSchoolTeacherSessionImpl, clusterId);
}

void ChatListDataWorker::hideSchoolTeacherSessionImpl(const ClusterID &clusterId)
{
    if (d->ownThread.carriedOver(__func__, &ChatListDataWorker::hideSchoolTeacherSessionImpl, clusterId))
        return;
    d->list.setVisible(clusterId, false);
}

void ChatListDataWorker::onUpdateContactsInfo(const std::vector<ClusterID> &clusters)
{
    if (d->ownThread.carriedOver(__func__, &ChatListDataWorker::onUpdateContactsInfo, clusters))
        return;
    for (const ClusterID &id : clusters) {
        if (userConfigOf(id))
            d->list.resort(id);
    }
}

void ChatListDataWorker::onDelFriend(const ClusterID &clusterId)
{
    if (d->ownThread.carriedOver(__func__, &ChatListDataWorker::onDelFriend, clusterId))
        return;
    const auto config = userConfigOf(clusterId);
    if (!config || !d->list.rows().contains(clusterId))
        return;
    config->setMsgFlags(0);
    d->list.resort(clusterId);
}

void ChatListDataWorker::onUpdateClusterMemberNicknames(const ClusterID &id,
                                                        const std::vector<quint64> &members)
{
    if (d->ownThread.carriedOver(__func__, &ChatListDataWorker::onUpdateClusterMemberNicknames, id, members))
        return;
    d->list.updateSessionInPlace(id);
}

void ChatListDataWorker::onUserAvatarChanged(const std::vector<quint64> &users)
{
    if (d->ownThread.carriedOver(__func__, &ChatListDataWorker::onUserAvatarChanged, users))
        return;
    for (const quint64 user : users) {
        if (const auto chat = ContactsEngine::instance()->getUserClusterInfo(user))
            d->list.updateSessionInPlace(chat->id());
    }
}

void ChatListDataWorker::onClusterAvatarChanged(const std::vector<ClusterID> &clusters)
{
    if (d->ownThread.carriedOver(__func__, &ChatListDataWorker::onClusterAvatarChanged, clusters))
        return;
    for (const ClusterID &id : clusters)
        d->list.updateSessionInPlace(id);
}

void ChatListDataWorker::requestDataRange(const ChatListDataRange &range)
{
    d->ownThread.call(&ChatListDataWorker::requestDataRangeImpl, range);
}

void ChatListDataWorker::requestDataRangeImpl(const ChatListDataRange &range)
{
    if (d->ownThread.carriedOver(__func__, &ChatListDataWorker::requestDataRangeImpl, range))
        return;
    Q_EMIT rangeDataReady(range, d->list.rows().slice(range.startIndex, range.count));
}

void ChatListDataWorker::getTotalCount()
{
    if (d->ownThread.carriedOver(__func__, &ChatListDataWorker::getTotalCount))
        return;
    Q_EMIT totalCountReady(d->list.rows().size());
}

void ChatListDataWorker::findSessionPosition(const ClusterID &clusterId, std::function<void(int)> callback,
                                             QObject *context)
{
    if (!callback || !context) {
        qCWarning(lcChatList) << "ChatListDataWorker::findSessionPosition - Invalid callback or context";
        return;
    }
    const auto query = [this, clusterId] { return findSessionPositionImpl(clusterId); };
    answerOnContext(this, query, context, std::move(callback));
}

int ChatListDataWorker::findSessionPositionImpl(const ClusterID &clusterId)
{
    if (const auto answer =
            d->ownThread.answeredThere(__func__, &ChatListDataWorker::findSessionPositionImpl, -1, clusterId))
        return *answer;
    const int position = d->list.rows().indexOf(clusterId);
    Q_EMIT sessionPositionFound(clusterId, position);
    return position;
}

void ChatListDataWorker::getSortedSessions(int maxCount, std::function<void(const Sessions &)> callback,
                                           QObject *context)
{
    if (!callback || !context) {
        qCWarning(lcChatList) << "ChatListDataWorker::getSortedSessions - Invalid callback or context";
        return;
    }
    const auto query = [this, maxCount] { return getSortedSessionsImpl(maxCount); };
    answerOnContext(this, query, context, std::move(callback));
}

Sessions ChatListDataWorker::getSortedSessionsImpl(int maxCount)
{
    if (auto answer = d->ownThread.answeredThere(__func__, &ChatListDataWorker::getSortedSessionsImpl,
                                                 Sessions(), maxCount))
        return std::move(*answer);
    return maxCount > 0 ? d->list.rows().slice(0, maxCount) : d->list.rows().all();
}

void ChatListDataWorker::clearAllChatMessages()
{
    if (d->ownThread.carriedOver(__func__, &ChatListDataWorker::clearAllChatMessages))
        return;
    d->list.clear();
    Q_EMIT dataInitialized(0);
}

void ChatListDataWorker::setDraft(const ClusterID &id, const QTextDocumentFragment &draft)
{
    ixo_async::post(this, [this, id, draft] { setDraftImpl(id, draft); });
}

void ChatListDataWorker::setDraftImpl(const ClusterID &id, const QTextDocumentFragment &draft)
{
    if (d->ownThread.carriedOver(__func__, &ChatListDataWorker::setDraftImpl, id, draft))
        return;
    d->list.setDraft(id, draft);
}

void ChatListDataWorker::updateAuxiliaryData(const QList<ClusterID> &clusterIds)
{
    if (!clusterIds.isEmpty())
        d->ownThread.call(&ChatListDataWorker::updateAuxiliaryDataImpl, clusterIds);
}

void ChatListDataWorker::updateAuxiliaryDataImpl(const QList<ClusterID> &clusterIds)
{
    if (d->ownThread.carriedOver(__func__, &ChatListDataWorker::updateAuxiliaryDataImpl, clusterIds))
        return;
    QMap<ClusterID, SessionAuxiliaryData> data;
    for (const ClusterID &id : clusterIds) {
        data.insert(id, {.lessons = d->lessons.getLessonsForCluster(id),
                         .isShowSingled = d->list.isShownSingle(id),
                         .disabledLessonIds = d->lessons.getDisabledLessonsForCluster(id.id())});
    }
    Q_EMIT auxiliaryDataUpdated(data);
}

void ChatListDataWorker::handleUndoChatMsg(const ChatMsgPtr &msgPtr)
{
    if (isNullMessage(msgPtr, lcChatList, __func__)
        || d->ownThread.carriedOver(__func__, &ChatListDataWorker::handleUndoChatMsg, msgPtr))
        return;
    Q_EMIT previewFileClosed(msgPtr, qtTrId("ID_MessageBeenRecalled"));
}

void ChatListDataWorker::handleShieldingChatMsg(const ChatMsgPtr &msgPtr)
{
    if (isNullMessage(msgPtr, lcChatList, __func__)
        || d->ownThread.carriedOver(__func__, &ChatListDataWorker::handleShieldingChatMsg, msgPtr))
        return;
    Q_EMIT previewFileClosed(msgPtr, qtTrId("ID_MessageBeenBlocked"));
}

void ChatListDataWorker::onPollUnread()
{
    d->ownThread.call(&ChatListDataWorker::onPollUnreadImpl);
}

void ChatListDataWorker::onPollUnreadImpl()
{
    if (d->ownThread.carriedOver(__func__, &ChatListDataWorker::onPollUnreadImpl))
        return;
    if (const auto target = nextUnreadChat(d->list.rows().all()))
        Q_EMIT ImSignalObject::instance()->chatWith(*target, true, false, false, false);
    else
        Q_EMIT scrollToTop();
}

void ChatListDataWorker::onCourseAdded(qulonglong schoolId, qulonglong courseId)
{
    if (d->ownThread.carriedOver(__func__, &ChatListDataWorker::onCourseAdded, schoolId, courseId))
        return;
    d->lessonEvents.courseAdded(schoolId, courseId);
}

void ChatListDataWorker::onRemoveCourse(qulonglong schoolId, qulonglong courseId)
{
    if (d->ownThread.carriedOver(__func__, &ChatListDataWorker::onRemoveCourse, schoolId, courseId))
        return;
    d->lessonEvents.courseRemoved(courseId);
}

void ChatListDataWorker::onLessonTick(qulonglong schoolId, qulonglong courseId, qulonglong lessonId)
{
    if (d->ownThread.carriedOver(__func__, &ChatListDataWorker::onLessonTick, schoolId, courseId, lessonId))
        return;
    if (isRefreshedByTick(CourseEngine::instance()->getLesson(lessonId)))
        onLessonChanged(schoolId, courseId, lessonId);
}

void ChatListDataWorker::onLessonChanged(qulonglong schoolId, qulonglong courseId, qulonglong lessonId)
{
    if (d->ownThread.carriedOver(__func__, &ChatListDataWorker::onLessonChanged, schoolId, courseId,
                                 lessonId))
        return;
    d->lessonEvents.lessonsChanged(schoolId, courseId, {lessonId});
}

void ChatListDataWorker::onLessonsChanged(const std::vector<std::tuple<quint64, quint64, quint64>> &lessons)
{
    if (d->ownThread.carriedOver(__func__, &ChatListDataWorker::onLessonsChanged, lessons))
        return;
    const auto courses = CourseUtilities::convertLessonsInfo(lessons);
    for (auto course = courses.begin(); course != courses.end(); ++course)
        d->lessonEvents.lessonsChanged(course->first, course.key(), course->second);
}

void ChatListDataWorker::onInClassroomCountChanged(qulonglong schoolId, qulonglong courseId,
                                                   qulonglong lessonId, uint inClassroom, uint total)
{
    if (d->ownThread.carriedOver(__func__, &ChatListDataWorker::onInClassroomCountChanged, schoolId, courseId,
                                 lessonId, inClassroom, total))
        return;
    d->lessonEvents.attendanceChanged(courseId);
}

void ChatListDataWorker::onStartupClassroom(qulonglong courseId, qulonglong classroomId, uint code)
{
    if (d->ownThread.carriedOver(__func__, &ChatListDataWorker::onStartupClassroom, courseId, classroomId,
                                 code))
        return;
    d->lessonEvents.classroomStarted(courseId, classroomId, code);
}
