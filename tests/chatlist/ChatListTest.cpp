/*
 * Checks the chat list from its sort rule up to the worker on its own thread. The SessionOrder
 * tests compare sort keys directly. The ChatListModel tests use a worker on the test's own thread,
 * so its signals arrive before the call returns and a view can be patched step by step. The
 * ChatListWorker tests go through the fixture, where changes are posted or emitted and ids() or a
 * drain then waits for the outcome. Signal logs are created just before the step they watch, so
 * that earlier signals are not counted.
 */
#include "ChatListFixture.h"

#include "IxoChatEngine/SurveyManager.h"
#include "chatlist/SessionOrder.h"
#include "harness/LogCapture.h"
#include "harness/Wait.h"
#include "platform/core/ImSignalObject.h"

#include <QMetaMethod>

#include <climits>
#include <random>
#include <set>

using namespace IxoChatEngine;
using namespace Testing;
using namespace std::chrono_literals;

namespace {

using ChatListWorker = ChatListFixture;

QTextDocumentFragment draftOf(const QString &text)
{
    return text.isEmpty() ? QTextDocumentFragment() : QTextDocumentFragment::fromPlainText(text);
}

void applyAsView(Sessions &view, const ChatListDataChange &change)
{
    // The old row is erased before the new one is inserted, so toIndex counts positions in the
    // list without the old row. Moving A from 0 to 2 in A, B, C leaves B, C and then gives B, C,
    // A. An added row has no valid fromIndex and a removed one no valid toIndex, so those are not
    // touched.
    if (change.type != ChatListDataChange::Added) {
        ASSERT_EQ(view.at(change.fromIndex)->clusterID(), change.clusterId);
        view.erase(view.begin() + change.fromIndex);
    }
    if (change.type != ChatListDataChange::Removed)
        view.insert(view.begin() + change.toIndex, change.session);
    ASSERT_EQ(int(view.size()), change.totalCount);
}

TEST(SessionOrder, TheFirstDifferenceDecides)
{
    // The keys stand from first to last, and neighbours show which field outweighs which. A lesson
    // time beats a task, a task beats recent activity, and at equal activity the higher id goes
    // first, 3 before 2. The last key is pinned and still comes last, because kind is compared
    // before the pin.
    const std::vector<SortKey> ordered{
        {.isTop = true},
        {.lessonTime = 100},
        {.hasTask = true, .lessonTime = 200},
        {.hasTask = true},
        {.activityTime = 600, .id = groupId(1)},
        {.activityTime = 500, .id = groupId(3)},
        {.activityTime = 500, .id = groupId(2)},
        {.kind = 1, .isTop = true},
    };
    for (size_t a = 0; a < ordered.size(); ++a) {
        // Comparing all pairs both ways, and each key with itself, also proves a strict order,
        // which sorting and binary search depend on.
        for (size_t b = 0; b < ordered.size(); ++b)
            EXPECT_EQ(sessionLessThan(ordered[a], ordered[b]), a < b) << a << " against " << b;
    }
}

TEST(SessionOrder, AChatWithATaskGoesAheadOfNewerOnes)
{
    const SessionPtr withTask = sampleSession(groupId(1), 1);
    const SessionPtr newer = sampleSession(groupId(2), 2);
    // Shows first that the newer chat leads without the task, so the task alone explains the
    // reversal below.
    ASSERT_TRUE(sessionLessThan(sortKeyOf(*newer, {}), sortKeyOf(*withTask, {})));
    withTask->setHasTask(true);
    EXPECT_TRUE(sessionLessThan(sortKeyOf(*withTask, {}), sortKeyOf(*newer, {})));
    EXPECT_FALSE(sessionLessThan(sortKeyOf(*newer, {}), sortKeyOf(*withTask, {})));
}

TEST(SessionOrder, OnlyALiveDraftOutlastsANewerMessage)
{
    const SessionPtr session = sampleSession(groupId(1), 1);
    const quint32 time = session->msgTime();

    // A draft with text sets the time even when it is older than the message. An empty one counts
    // only when it is newer, so time - 5 gives way to time, while time + 5 stays.
    EXPECT_EQ(sortKeyOf(*session, {time - 5, draftOf("a")}).activityTime, time - 5);
    EXPECT_EQ(sortKeyOf(*session, {time - 5, {}}).activityTime, time);
    EXPECT_EQ(sortKeyOf(*session, {time + 5, {}}).activityTime, time + 5);
}

TEST(ChatListModel, AViewPatchedFromTheRecordsAloneMatchesTheServedRanges)
{
    // This worker lives on the test's thread and the lambdas are connected directly, so view and
    // served are up to date as soon as a slot returns.
    Worker worker;
    Sessions view;
    Sessions served;
    int records = 0;
    QObject::connect(&worker, &Worker::dataChanged, [&](const auto &change) {
        applyAsView(view, change);
        ++records;
    });
    QObject::connect(&worker, &Worker::rangeDataReady,
                     [&](const auto &, const Sessions &rows) { served = rows; });
    using Operation = std::function<void(const SessionPtr &)>;
    const auto onEach = [&](void (Worker::*slot)(const Sessions &)) {
        return Operation([&worker, slot](const SessionPtr &session) { (worker.*slot)({session}); });
    };
    // addSessions is listed twice to double its share to two in eight, so the list grows during
    // these phases although other operations remove or hide rows.
    const std::vector<Operation> growing{
        onEach(&Worker::addSessions),
        onEach(&Worker::addSessions),
        onEach(&Worker::updateSessions),
        onEach(&Worker::hideSessions),
        onEach(&Worker::showSessions),
        onEach(&Worker::removeSessions),
        [&](const SessionPtr &session) { worker.onClusterAvatarChanged({session->clusterID()}); },
        [&](const SessionPtr &session) {
            // The same chat twice with a null between them: the null must be skipped, and the
            // records must still patch the view correctly.
            worker.updateSessions({session, nullptr, session});
        },
    };
    const auto byKey = [](const SessionPtr &a, const SessionPtr &b) {
        return sessionLessThan(sortKeyOf(*a, {}), sortKeyOf(*b, {}));
    };

    // The fixed seed repeats the same sequence on each run, so a failing step can be reproduced.
    std::mt19937 random(7);
    for (int step = 0; step < 12'000; ++step) {
        // Phases of 3000 steps alternate: steps 0 to 2999 grow the list, 3000 to 5999 only remove,
        // and so on. Removals then meet both a long list and a nearly empty one.
        const bool shrinking = step / 3'000 % 2 == 1;
        // With 400 ids and only 200 times, equal times are common and the id often has to break
        // the tie.
        const auto session = sampleSession(groupId(1 + random() % 400), 1 + random() % 200);
        (shrinking ? onEach(&Worker::removeSessions) : growing[random() % growing.size()])(session);

        const int size = int(view.size());
        // start may equal size, which asks for a range just past the last row and must give an
        // empty answer.
        const int start = int(random() % (size + 1));
        worker.requestDataRange({start, 70, false});
        // A range is cut at the end of the list: with 100 rows, a start of 60 and a count of 70
        // give the 40 rows from 60 to 99.
        ASSERT_EQ(served, Sessions(view.begin() + start, view.begin() + std::min(start + 70, size)));
        // The order and the uniqueness of the rows need a walk over the whole view, so they are
        // checked only at every hundredth step.
        if (step % 100 == 0) {
            ASSERT_TRUE(std::is_sorted(view.begin(), view.end(), byKey));
            std::set<ClusterID> ids;
            for (const SessionPtr &row : view)
                ASSERT_TRUE(ids.insert(row->clusterID()).second) << "one row for each chat";
        }
    }
    EXPECT_GT(records, 5'000) << "most steps change a row";

    // These ids lie outside 1 to 400, so at least two rows exist however far the last phase shrank
    // the list.
    worker.addSessions({sampleSession(groupId(901), 1), sampleSession(groupId(902), 1)});
    // Adding this count to the start would overflow an int, yet the answer must be all rows but
    // the first.
    worker.requestDataRange({1, INT_MAX, false});
    EXPECT_EQ(served.size(), view.size() - 1);
    for (const ChatListDataRange empty : {ChatListDataRange{-1, 5}, {int(view.size()), 5}, {0, 0}, {0, -3}}) {
        worker.requestDataRange(empty);
        EXPECT_TRUE(served.empty()) << empty.startIndex << " " << empty.count;
    }
}

/// What the meta-object lists, in its order.
QStringList methodsOf(const QMetaObject &meta)
{
    QStringList methods;
    // Starting at methodOffset leaves out what the base classes declare.
    for (int index = meta.methodOffset(); index < meta.methodCount(); ++index) {
        const QMetaMethod method = meta.method(index);
        // Any slot that is not public is listed as private, a protected one included.
        const char *kind = method.methodType() == QMetaMethod::Signal ? "signal"
                           : method.access() == QMetaMethod::Public   ? "public"
                                                                      : "private";
        methods << QStringLiteral("%1 %2 %3").arg(kind, method.typeName(), method.methodSignature());
    }
    return methods;
}

TEST(ChatListModel, TheMetaObjectListsTheSignalsAndSlotsInTheirOrder)
{
    // The comparison covers order, return type, access and the exact spelling of the parameter
    // types. Adding, moving or retyping a signal or slot therefore means changing this list as
    // well.
    const QStringList expected{
        "signal void dataChanged(ChatListDataChange)",
        "signal void rangeDataReady(ChatListDataRange,Sessions)",
        "signal void totalCountReady(int)",
        "signal void sortFinished(int,ClusterID)",
        "signal void sessionPositionFound(ClusterID,int)",
        "signal void dataInitialized(int)",
        "signal void initProgress(int,int)",
        "signal void sessionUpdated(ClusterID,int,int)",
        "signal void sessionAdded(ClusterID,int)",
        "signal void sessionRemoved(ClusterID,int)",
        "signal void previewFileClosed(ChatMsgPtr,QString)",
        "signal void auxiliaryDataUpdated(QMap<ClusterID,SessionAuxiliaryData>)",
        "signal void resetRight(ClusterID,ClusterID)",
        "signal void scrollToTop()",
        "signal void draftStateChanged(ClusterID,bool)",
        "public void initializeConnections()",
        "public void checkSourceDataComplete()",
        "public void initCourseSignalConnect()",
        "public void checkCourseSnapshotCompleted()",
        "public void onCourseSnapshotCompleted()",
        "public void initData(Sessions)",
        "public void sortData(ChatListSortRequest)",
        "public void addSessions(Sessions)",
        "public void hideSessions(Sessions)",
        "public void showSessions(Sessions)",
        "public void removeSessions(Sessions)",
        "public void updateSessions(Sessions)",
        "public void onUpdateContactsInfo(std::vector<ClusterID>)",
        "public void onDelFriend(ClusterID)",
        "public void onUpdateClusterMemberNicknames(ClusterID,std::vector<quint64>)",
        "public void onUserAvatarChanged(std::vector<quint64>)",
        "public void onClusterAvatarChanged(std::vector<ClusterID>)",
        "public void requestDataRange(ChatListDataRange)",
        "public void getTotalCount()",
        "public void findSessionPosition(ClusterID,std::function<void(int)>,QObject*)",
        "public void clearAllChatMessages()",
        "public void hideSchoolTeacherSession(ClusterID)",
        "public void updateAuxiliaryData(QList<ClusterID>)",
        "public void handleUndoChatMsg(ChatMsgPtr)",
        "public void handleShieldingChatMsg(ChatMsgPtr)",
        "public void onPollUnread()",
        "public void onCourseAdded(qulonglong,qulonglong)",
        "public void onRemoveCourse(qulonglong,qulonglong)",
        "public void onLessonTick(qulonglong,qulonglong,qulonglong)",
        "public void onLessonChanged(qulonglong,qulonglong,qulonglong)",
        "public void onLessonsChanged(std::vector<std::tuple<quint64,quint64,quint64> >)",
        "public void onInClassroomCountChanged(qulonglong,qulonglong,qulonglong,uint,uint)",
        "public void onStartupClassroom(qulonglong,qulonglong,uint)",
        "private void setDraftImpl(ClusterID,QTextDocumentFragment)",
        "private void hideSchoolTeacherSessionImpl(ClusterID)",
        "private void addSessionsImpl(Sessions)",
        "private int findSessionPositionImpl(ClusterID)",
        "private void requestDataRangeImpl(ChatListDataRange)",
        "private void updateAuxiliaryDataImpl(QList<ClusterID>)",
        "private void onPollUnreadImpl()",
        "private Sessions getSortedSessionsImpl(int)",
    };
    EXPECT_EQ(methodsOf(Worker::staticMetaObject), expected);

    // The worker is constructed before the lookups, which find a type by name only once that name
    // is registered.
    const Worker worker;
    for (const char *type :
         {"ChatListDataRange", "Sessions", "ChatListDataChange", "ClusterID", "SessionAuxiliaryData",
          "QMap<ClusterID,SessionAuxiliaryData>", "QTextDocumentFragment", "QList<ClusterID>"})
        EXPECT_NE(QMetaType::type(type), QMetaType::UnknownType) << type;
    // A host outside the engine's namespace spells these in full.
    for (const auto &[type, qualified] :
         {std::pair("Sessions", "IxoEngine::Sessions"),
          {"ClusterID", "IxoEngine::ClusterID"},
          {"ChatMsgPtr", "IxoEngine::ChatMsgPtr"},
          {"QList<ClusterID>", "QList<IxoEngine::ClusterID>"},
          {"QMap<ClusterID,SessionAuxiliaryData>", "QMap<IxoEngine::ClusterID,SessionAuxiliaryData>"},
          {"std::vector<ClusterID>", "std::vector<IxoEngine::ClusterID>"}}) {
        EXPECT_NE(QMetaType::type(qualified), QMetaType::UnknownType) << qualified;
        // Equal ids make both spellings one type for Qt; two separate registrations would pass the
        // check above and fail here.
        EXPECT_EQ(QMetaType::type(qualified), QMetaType::type(type)) << qualified;
    }
}

TEST_F(ChatListWorker, LoadsWhenContactsAreReadyAndFollowsTheEngineOnceAcrossReloads)
{
    const LogCapture log;
    receiveSnapshot({sampleSession(group, 1), sampleSession(Sandbox::Sandbox::addGroup(501), 2)});
    SignalLog loaded(worker, &Worker::dataInitialized);
    QMetaObject::invokeMethod(worker, "checkSourceDataComplete");
    // The contacts are not ready yet, so the request must leave the list empty.
    EXPECT_EQ(ids(), Ids());

    ContactsEngine::instance()->completeSync();
    // The second sync loads the list again. If that connected the engine's signals a second time,
    // the single update below would be reported twice.
    ContactsEngine::instance()->completeSync();
    settle();
    EXPECT_EQ(ids(), Ids({501, 500}));
    EXPECT_EQ(loaded.count(), 2);

    SignalLog updated(worker, &Worker::sessionUpdated);
    Q_EMIT engine->updateSessions({sampleSession(group, 3), sampleSession(groupId(9), 4)}, true);
    EXPECT_EQ(ids(), Ids({500, 501}));
    // Chat 500 moves from row 1 to row 0. Chat 9 is not in the list, and an update must not add
    // it.
    EXPECT_EQ(updated.all(), std::vector({std::tuple(group, 1, 0)}));

    const SessionPtr handedOut = rows().at(0);
    Q_EMIT engine->deleteSessions({handedOut});
    // Deleting hides the row but leaves it in the list. The session handed out earlier stays
    // visible, so the worker must put a changed copy in the row instead of altering an object that
    // a reader may hold.
    EXPECT_FALSE(rows().at(0)->isVisible());
    EXPECT_TRUE(handedOut->isVisible());
    EXPECT_EQ(log.qtWarnings(), QStringList());
}

TEST_F(ChatListWorker, ALoadLogsTheTopAndTheUnreadRowsAndAddsTheGuidanceRowLast)
{
    Sessions sessions;
    // Times fall as ids rise, so id 1 is row 0 and id 15, the only one with unread messages, is
    // row 14.
    for (quint64 id = 1; id <= 20; ++id)
        sessions.push_back(sampleSession(groupId(id), 100 - id, id == 15 ? 2 : 0));
    SignalLog loaded(worker, &Worker::dataInitialized);
    {
        const LogCapture log;
        qputenv("IXO_IM_UNREAD_DIAGNOSTICS", "1");
        onWorker([&] { worker->initData(sessions); });
        qunsetenv("IXO_IM_UNREAD_DIAGNOSTICS");
        // Rows 0 to 11 make twelve lines and the unread row 14 adds the thirteenth. Row 12 is past
        // the top and has nothing unread, so it is left out.
        EXPECT_EQ(log.count("[IM_UNREAD_DIAG] sorted-row"), 13);
        EXPECT_TRUE(log.contains("[IM_UNREAD_DIAG] sorted-row 11 "));
        EXPECT_FALSE(log.contains("[IM_UNREAD_DIAG] sorted-row 12 "));
        EXPECT_TRUE(log.contains("[IM_UNREAD_DIAG] sorted-row 14 \"15_0\" unread: 2"));
        EXPECT_TRUE(log.contains("[IM_UNREAD_DIAG] sorted-total 20"));
    }

    CoreEngine::instance()->setSettingValue("userGuidance", false);
    onWorker([&] { worker->initData(sessions); });
    // The second load has the same 20 sessions plus the guidance row, which makes 21.
    EXPECT_EQ(loaded.all(), std::vector({std::tuple(20), std::tuple(21)}));
    EXPECT_EQ(rows().back()->fsType(), FakeSessionType::UserGuidance);
}

TEST_F(ChatListWorker, ARemovedAndReloadedChatKeepsOneRow)
{
    const Sessions sessions{sampleSession(group, 1)};
    // All four calls run as one posted call, so no other work of the thread comes between them.
    // The null in the second load must be skipped, and the final add must find the chat already
    // listed.
    onWorker([&] {
        worker->initData(sessions);
        worker->removeSessions(sessions);
        worker->initData({nullptr, sessions[0]});
        worker->addSessions(sessions);
    });
    EXPECT_EQ(ids(), Ids{500});
}

TEST_F(ChatListWorker, DraftsAndPinsRaiseAChat)
{
    load();
    worker->addSessions(
        {sampleSession(group, 1), sampleSession(groupId(2), 2), sampleSession(groupId(3), 3)});
    SignalLog drafts(worker, &Worker::draftStateChanged);
    // Four calls give two signals: clearing an empty draft and repeating "hello" do not change
    // whether there is a draft.
    for (const char *text : {"", "hello", "hello", ""})
        worker->setDraft(groupId(2), draftOf(text));
    // Chat 2 stays ahead of chat 3 and its newer message even after the draft is cleared.
    EXPECT_EQ(ids(), Ids({2, 3, 500}));
    EXPECT_EQ(drafts.all(), std::vector({std::tuple(groupId(2), true), std::tuple(groupId(2), false)}));

    ContactsEngine *contacts = ContactsEngine::instance();
    contacts->getClusterInfo(group)->userConfig()->setMsgFlags(ClusterUserConfig::MsgTop);
    Q_EMIT contacts->updateClusterInformation({group});
    EXPECT_EQ(ids(), Ids({500, 2, 3}));
    onWorker([this] { worker->onDelFriend(group); });
    // onDelFriend takes away the pin's effect but not the row, so chat 500 falls back to the end.
    EXPECT_EQ(ids(), Ids({2, 3, 500}));
}

TEST_F(ChatListWorker, ARealChatReplacesTheTemporaryTeacherSession)
{
    const ClusterID temporary(42, ClusterType::SingleTarget);
    const ClusterID real = Sandbox::Sandbox::addSingleChat(7, 42);
    SignalLog replaced(worker, &Worker::resetRight);
    // Both sessions belong to user 42. Only the real chat, cluster 7, may stay, and the signal
    // names the old and the new id so that an open view can switch over.
    worker->addSessions({sampleSession(temporary, 1), sampleSession(real, 2)});

    EXPECT_EQ(ids(), Ids{7});
    EXPECT_EQ(replaced.all(), std::vector({std::tuple(temporary, real)}));
}

TEST_F(ChatListWorker, AChatInItsOwnWindowIsAddedAgainOnlyOnceThatCloses)
{
    load();
    const Sessions sessions{sampleSession(group, 1)};
    worker->addSessions(sessions);
    Q_EMIT ImSignalObject::instance()->showSingleChat(group);
    // With the chat open in its own window, the removal holds: the add that follows must not bring
    // the row back until the window closes.
    onWorker([&] { worker->removeSessions(sessions); });
    worker->addSessions(sessions);
    EXPECT_EQ(ids(), Ids());

    Q_EMIT ImSignalObject::instance()->closeSingleChat(group);
    worker->addSessions(sessions);
    EXPECT_EQ(ids(), Ids{500});
}

TEST_F(ChatListWorker, AWithdrawnQuestionnaireStaysHidden)
{
    load();
    SurveyManager::instance().show(1'700'000'000, true);
    settle();
    EXPECT_TRUE(rows().at(0)->isVisible());
    SurveyManager::instance().hide();
    settle();
    // The row is still there to be read at index 0; only its visibility has changed.
    EXPECT_FALSE(rows().at(0)->isVisible());
}

TEST_F(ChatListWorker, ThePollSkipsMutedAndReadChatsAndStopsAtAPlaceholder)
{
    ContactsEngine::instance()->getClusterInfo(group)->userConfig()->setMsgFlags(ClusterUserConfig::MsgFree);
    // In list order: a muted chat with 3 unread, a read one, then chats 3 and 4 with unread
    // messages. The first poll passes over two rows and opens chat 3.
    worker->addSessions({sampleSession(group, 9, 3), sampleSession(groupId(2), 8),
                         sampleSession(groupId(3), 7, 2), sampleSession(groupId(4), 6, 1)});
    SignalLog opened(ImSignalObject::instance(), &ImSignalObject::chatWith);
    SignalLog scrolled(worker, &Worker::scrollToTop);

    worker->onPollUnread();
    drain(worker);
    // The drain before this line lets the first poll finish under the real name. The second poll
    // then meets the placeholder and stops, so chat 4 is not opened despite its unread message.
    ContactsEngine::instance()->setFakeName(groupId(3));
    worker->onPollUnread();
    drain(worker);

    EXPECT_EQ(opened.all(), std::vector({std::tuple(groupId(3), true, false, false, false)}));
    EXPECT_EQ(scrolled.count(), 1);
}

TEST_F(ChatListWorker, APositionReachesOnlyALivingContext)
{
    worker->addSessions({sampleSession(group, 1), sampleSession(groupId(2), 2)});
    std::vector<int> positions;
    const auto record = [&](int position) { positions.push_back(position); };
    for (int round = 0; round < 200; ++round) {
        // The context dies at the end of the round, usually with the answer still on its way. None
        // of these 200 answers may reach record.
        QObject shortLived;
        worker->findSessionPosition(group, record, &shortLived);
    }
    QObject view;
    worker->findSessionPosition(group, record, &view);
    worker->findSessionPosition(groupId(3), record, &view);
    drain(worker);

    // Chat 500 is older than chat 2 and sits at 1, and a chat that is not listed gives -1.
    EXPECT_EQ(positions, std::vector({1, -1}));
}

TEST_F(ChatListWorker, AStuckThreadIsLetGoAndCleansUpByItself)
{
    // A wait of 1ms makes release() give up on the occupied thread at once.
    intervals().listWorkerStop = 1ms;
    const LogCapture log;
    const QPointer<QThread> oldThread = worker->thread();
    Occupied stuck(worker);

    Worker::release();
    // The default intervals return before instance() starts a new worker below, so that one is
    // stopped normally.
    intervals() = {};
    EXPECT_TRUE(log.contains("Thread did not finish in time"));
    // The old pointer is only compared here, not used. TearDown later releases whichever worker is
    // current.
    EXPECT_NE(Worker::instance(), worker);
    stuck.release();
    // The QPointer turns null when the thread object is deleted, which shows that the abandoned
    // thread cleaned up once it was free.
    EXPECT_TRUE(waitUntil([&] { return oldThread.isNull(); }));
}

} // namespace
