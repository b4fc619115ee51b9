/*
 * Connects the worker to the engines and window signals that feed the chat list. Two entry points
 * wait for their source, one for the contacts and one for the course snapshot, and then have the
 * worker load or rebuild. Chat, contact, window and questionnaire signals are connected just
 * before the first load, whereas lesson signals are connected at once. Every connection goes
 * through follow, so handlers run from the worker's event queue and not inside the emitting call.
 * Most signals go straight to the worker, while a few are handled here on the list itself.
 */
#include "chatlist/ListWiring.h"

#include "IxoChatEngine/ChatEngine.h"
#include "IxoChatEngine/ChatListDataWorker.h"
#include "IxoChatEngine/SurveyManager.h"
#include "chatlist/ChatList.h"
#include "chatlist/CourseRows.h"
#include "platform/contacts/ContactsEngine.h"
#include "platform/core/AvatarManager.h"
#include "platform/core/ImSignalObject.h"
#include "platform/course/CourseEngine.h"
#include "support/Logging.h"

namespace IxoChatEngine {

using Worker = ChatListDataWorker;

// Both are borrowed. Handlers below capture this object while their connections are bound to the
// worker, so it must last as long as the worker handles events.
ListWiring::ListWiring(ChatListDataWorker &worker, ChatList &list) : m_worker(worker), m_list(list) {}

template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection ListWiring::follow(Sender *sender, Signal signal, Handler handler)
{
    // The worker is the context object, so its destruction ends each connection, and handlers run
    // in its thread after the emitter has moved on.
    return QObject::connect(sender, signal, &m_worker, std::move(handler), Qt::QueuedConnection);
}

/// Runs \a action now if the source is ready. One that had to be waited for is followed from then on.
template <typename Sender, typename IsReady, typename Action>
void ListWiring::whenReady(QMetaObject::Connection &waiting, Sender *sender, void (Sender::*ready)(),
                           IsReady isReady, Action action)
{
    // Connected before the test, or the source could get ready unseen between the two.
    const bool wasWaiting = waiting;
    // A connection tests true while it exists, so calling again before the source is ready does
    // not connect twice.
    if (!wasWaiting)
        waiting = follow(sender, ready, action);
    // The connection is left in place, and the signal will run the action later.
    if (!isReady())
        return;
    // Ready at the first call: the connection made above is dropped, or the signal would run the
    // action once more. One left from an earlier call stays, so each later signal repeats the
    // action, which therefore has to bear being run again.
    if (!wasWaiting)
        QObject::disconnect(std::exchange(waiting, {}));
    action();
}

void ListWiring::loadOnceContactsAreSynchronised()
{
    ContactsEngine *contacts = ContactsEngine::instance();
    const auto isReady = [contacts] { return contacts->isSyncComplete(ClusterID()); };
    whenReady(m_contactsSynchronised, contacts, &ContactsEngine::syncAllComplete, isReady, [this] {
        // Before the read, or a session that is added right after it would be lost.
        followChats();
        Sessions sessions;
        ChatEngine::instance()->getSessions(sessions);
        // In the worker's thread, signals that arrive during the read wait in its queue, so the
        // worker handles them after this initial load.
        m_worker.initData(sessions);
    });
}

void ListWiring::rebuildOnceCoursesAreComplete()
{
    // Comes before the readiness test, so lesson events reach the worker even while the snapshot
    // is incomplete.
    followLessons();
    CourseEngine *courses = CourseEngine::instance();
    const auto isReady = [courses] { return courses->isSnapshotCompleted(); };
    whenReady(m_coursesComplete, courses, &CourseEngine::signalSnapshotCompleted, isReady,
              [this] { m_worker.onCourseSnapshotCompleted(); });
}

void ListWiring::followChats()
{
    // The action in loadOnceContactsAreSynchronised can run for every completed synchronisation. A
    // second round of connections would deliver each signal twice.
    if (std::exchange(m_followsChats, true))
        return;

    ChatEngine *engine = ChatEngine::instance();
    follow(engine, &ChatEngine::updateSessions, &Worker::updateSessions);
    // Also brings back the removals that CourseRows::drop announces, whose rows are already out of
    // the list by then.
    follow(engine, &ChatEngine::deleteSessions, &Worker::hideSessions);
    follow(engine, &ChatEngine::addSessions, &Worker::addSessions);
    followContacts();
    followChatWindows();
    followQuestionnaire();
    answerRecentChatList();
}

void ListWiring::followContacts()
{
    ContactsEngine *contacts = ContactsEngine::instance();
    follow(contacts, &ContactsEngine::updateClusterInfo, &Worker::onUpdateContactsInfo);
    // A removed cluster takes the same path as a changed one, so onUpdateContactsInfo cannot count
    // on the cluster still being there.
    follow(contacts, &ContactsEngine::signalDelCluster, &Worker::onUpdateContactsInfo);
    follow(contacts, &ContactsEngine::signalDelFriend, &Worker::onDelFriend);
    follow(contacts, &ContactsEngine::updateClusterMemberNicknames, &Worker::onUpdateClusterMemberNicknames);
    follow(contacts, &ContactsEngine::updateClusterInformation, &Worker::onUpdateContactsInfo);
    follow(AvatarManager::instance(), &AvatarManager::userAvatarChanged, &Worker::onUserAvatarChanged);
    follow(AvatarManager::instance(), &AvatarManager::clusterAvatarChanged, &Worker::onClusterAvatarChanged);
}

void ListWiring::followChatWindows()
{
    ImSignalObject *windows = ImSignalObject::instance();
    follow(windows, &ImSignalObject::chatModuleDoubleClicked, &Worker::onPollUnread);
    follow(windows, &ImSignalObject::showSingleChat, [this](const ClusterID &id) { onShowSingleChat(id); });
    follow(windows, &ImSignalObject::closeSingleChat, [this](const ClusterID &id) { onCloseSingleChat(id); });
    follow(windows, &ImSignalObject::signalCloseFloatChat,
           [](const ClusterID &id) { ChatEngine::instance()->closeFloatChatWith(id); });
}

void ListWiring::answerRecentChatList()
{
    ImSignalObject *windows = ImSignalObject::instance();
    // The rows are read when the worker gets to the request, so the answer includes changes made
    // since it was sent.
    follow(windows, &ImSignalObject::signalGetRecentChatList, [this, windows] {
        // A copy: the receiver may change what it is handed.
        Sessions rows = m_list.rows().all();
        Q_EMIT windows->signalRecentChatList(rows);
    });
}

void ListWiring::followQuestionnaire()
{
    // Applied to the list directly, without passing through the worker's session handlers.
    follow(&SurveyManager::instance(), &SurveyManager::unreadCountChanged, [this](const Sessions &sessions) {
        for (const SessionPtr &session : sessions) {
            // Adding would show a withdrawn questionnaire again.
            if (session && session->isVisible())
                m_list.add(session);
            else
                m_list.update(session);
        }
    });
}

void ListWiring::followLessons()
{
    // Rebuilding may be asked for more than once, but the lesson signals must be connected a
    // single time.
    if (std::exchange(m_followsLessons, true))
        return;

    CourseEngine *courses = CourseEngine::instance();
    follow(courses, &CourseEngine::signalCourseAdded, &Worker::onCourseAdded);
    follow(courses, &CourseEngine::signalRemoveCourse, &Worker::onRemoveCourse);
    // The loop needs signals of one type, so a signal with other parameters cannot join the list
    // and takes its own call to follow.
    for (const auto signal : {&CourseEngine::signalLessonRoleInvalid, &CourseEngine::signalLessonAdded,
                              &CourseEngine::signalRemoveLesson, &CourseEngine::signalLessonInfoChanged})
        follow(courses, signal, &Worker::onLessonChanged);
    follow(courses, &CourseEngine::signalLessonsInfoChanged, &Worker::onLessonsChanged);
    follow(courses, &CourseEngine::signalLessonTicTac, &Worker::onLessonTick);
    // Preparing, starting and ending a lesson are handled like any other change to it, so the
    // worker has one path for them all.
    for (const auto signal : {&CourseEngine::signalLessonPrepare, &CourseEngine::signalLessonStart,
                              &CourseEngine::signalLessonEnd})
        follow(courses, signal, &Worker::onLessonChanged);
}

void ListWiring::onShowSingleChat(const ClusterID &id)
{
    qCInfo(lcChatList) << "ChatListDataWorker: showSingleChat signal received for" << id.id();
    // Without a row nothing is marked and no chat is opened. Marking it anyway would leave a flag
    // for a cluster that is not listed.
    if (!m_list.rows().contains(id)) {
        qCWarning(lcChatList) << "Session not found for" << id.id();
        return;
    }
    m_list.setShownSingle(id, true);
    // Posted, so the report runs once this handler is over, after the mark is set and chatWith has
    // returned.
    scheduleAuxiliaryData(m_worker, id);
    ChatEngine::instance()->chatWith(id, ClusterID());
}

void ListWiring::onCloseSingleChat(const ClusterID &id)
{
    qCInfo(lcChatList) << "ChatListDataWorker: closeSingleChat signal received for" << id.id();
    // Also for a row that has gone, which could otherwise never be added again.
    m_list.setShownSingle(id, false);
    // The mark is cleared in either case; only the report depends on the row, as there is nothing
    // to report for a cluster that is not listed.
    if (m_list.rows().contains(id))
        scheduleAuxiliaryData(m_worker, id);
    else
        qCWarning(lcChatList) << "ChatListDataWorker: Session not found for" << id.id();
}

} // namespace IxoChatEngine
