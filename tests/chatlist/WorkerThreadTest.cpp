/*
 * Drives the chat list's worker from threads other than its own and checks that the list stays
 * whole and its answers keep their order. The helpers call slots by name over a direct connection,
 * so a slot starts on the calling thread and has to carry itself over. One test hammers a table of
 * such calls, another walks the meta-object, and the last looks at callers that wait for an
 * answer. Log capture starts only once the list is filled, and drain(worker) comes before the
 * effects of queued calls are read.
 */
#include "ChatListFixture.h"

#include "chatlist/SessionOrder.h"
#include "harness/LogCapture.h"
#include "harness/Wait.h"
#include "support/Intervals.h"

#include <QMetaMethod>

#include <array>
#include <climits>
#include <mutex>
#include <semaphore>
#include <set>
#include <thread>

using namespace IxoChatEngine;
using namespace Testing;
using namespace std::chrono_literals;

namespace {

using WorkerThread = ChatListFixture;

// Four threads with 1500 calls each go round the 19 entries of misuses, so each thread reaches an
// entry 78 or 79 times. A warning repeated with each call could not be missed.
constexpr int hammeringThreads = 4;
constexpr int callsPerThread = 1'500;
// Hosts use ids 1 to 40 and the serving thread ids 100 to 109. The ranges do not meet, so a host's
// removeSessions names no served chat.
constexpr quint64 hammeredChats = 40;
constexpr quint64 servedChats = 10;

/// The one warning that a slot called off the worker's thread logs.
QString misuseOf(const char *slot)
{
    // The tests count warnings by this text, so it has to agree with what the worker logs.
    return QStringLiteral("ChatListDataWorker::%1 was called off the worker's thread").arg(slot);
}

// The set catches a chat listed twice. Rows with equal keys pass, because is_sorted rejects only a
// row that belongs before its predecessor, and an empty list passes too.
bool isSortedAndUnique(const Sessions &rows)
{
    const auto byKey = [](const SessionPtr &a, const SessionPtr &b) {
        return sessionLessThan(sortKeyOf(*a, {}), sortKeyOf(*b, {}));
    };
    std::set<ClusterID> ids;
    for (const SessionPtr &row : rows) {
        if (!ids.insert(row->clusterID()).second)
            return false;
    }
    return std::is_sorted(rows.begin(), rows.end(), byKey);
}

// The slot starts on whichever thread calls this. An answer of -1 stands both for a chat that is
// not listed and for a question that could not be answered.
int positionOf(Worker &worker, const ClusterID &id)
{
    // INT_MIN is neither an index nor -1, so a result that was never written fails the callers'
    // checks.
    int position = INT_MIN;
    EXPECT_TRUE(QMetaObject::invokeMethod(&worker, "findSessionPositionImpl", Qt::DirectConnection,
                                          Q_RETURN_ARG(int, position), Q_ARG(ClusterID, id)));
    return position;
}

// Rows come from the top of the list, newest first. A maxCount of 0 sets no limit, which is why
// the shut-down test accepts both rows for it.
Sessions firstRowsOf(Worker &worker, int maxCount)
{
    // Starts with one null row: an answer that never arrives stays visible, where an empty list
    // would look like a real result.
    Sessions rows{nullptr};
    EXPECT_TRUE(QMetaObject::invokeMethod(&worker, "getSortedSessionsImpl", Qt::DirectConnection,
                                          Q_RETURN_ARG(Sessions, rows), Q_ARG(int, maxCount)));
    return rows;
}

/// A slot that must be queued, called straight from a thread of the host's own, as a careless host does.
struct Misuse
{
    // Must equal the slot's name, because misuseOf() builds the expected warning from it.
    const char *slot;
    // The step varies the arguments between calls, for instance to make a session newer each time.
    std::function<void(Worker &, const ClusterID &, int step)> call;
};

// A new entry is hammered and its warning expected without further changes, since the tests use
// the table's size. The slots ending in Impl are invoked by name; the others are plain member
// calls, which run on the calling thread anyway.
const std::vector<Misuse> misuses{
    {"checkSourceDataComplete", [](Worker &w, const ClusterID &, int) { w.checkSourceDataComplete(); }},
    {"initializeConnections", [](Worker &w, const ClusterID &, int) { w.initializeConnections(); }},
    {"checkCourseSnapshotCompleted",
     [](Worker &w, const ClusterID &, int) { w.checkCourseSnapshotCompleted(); }},
    {"sortData",
     [](Worker &w, const ClusterID &id, int) {
         w.sortData({true, id});
     }},
    {"getTotalCount", [](Worker &w, const ClusterID &, int) { w.getTotalCount(); }},
    {"updateSessions",
     [](Worker &w, const ClusterID &id, int step) { w.updateSessions({sampleSession(id, 1 + step)}); }},
    {"hideSessions", [](Worker &w, const ClusterID &id, int) { w.hideSessions({sampleSession(id, 1)}); }},
    {"showSessions", [](Worker &w, const ClusterID &id, int) { w.showSessions({sampleSession(id, 1)}); }},
    {"removeSessions", [](Worker &w, const ClusterID &id, int) { w.removeSessions({sampleSession(id, 1)}); }},
    {"onUpdateContactsInfo", [](Worker &w, const ClusterID &id, int) { w.onUpdateContactsInfo({id}); }},
    {"onClusterAvatarChanged", [](Worker &w, const ClusterID &id, int) { w.onClusterAvatarChanged({id}); }},
    {"onUpdateClusterMemberNicknames",
     [](Worker &w, const ClusterID &id, int) { w.onUpdateClusterMemberNicknames(id, {}); }},
    {"onStartupClassroom", [](Worker &w, const ClusterID &id,
                              int step) { w.onStartupClassroom(id.id(), step % 7, step % 2 ? 2 : 0); }},
    {"onLessonChanged",
     [](Worker &w, const ClusterID &id, int step) { w.onLessonChanged(1, id.id(), step); }},
    {"clearAllChatMessages", [](Worker &w, const ClusterID &, int) { w.clearAllChatMessages(); }},
    {"handleUndoChatMsg",
     [](Worker &w, const ClusterID &id, int step) { w.handleUndoChatMsg(sampleMessage(id, 1 + step)); }},
    {"requestDataRangeImpl",
     [](Worker &w, const ClusterID &, int step) {
         const ChatListDataRange range{step % 30, 20, false};
         QMetaObject::invokeMethod(&w, "requestDataRangeImpl", Qt::DirectConnection,
                                   Q_ARG(ChatListDataRange, range));
     }},
    {"findSessionPositionImpl",
     [](Worker &w, const ClusterID &id, int) {
         // Another thread may just have hidden or removed the chat, so -1 is a valid answer.
         // Otherwise 40 + 10 + 1 rows give indexes up to 50.
         const int position = positionOf(w, id);
         EXPECT_GE(position, -1);
         // The group of the chat engine's own sessions is listed too.
         EXPECT_LE(position, int(hammeredChats + servedChats));
     }},
    {"getSortedSessionsImpl",
     [](Worker &w, const ClusterID &, int step) {
         // Asks for 0 to 11 rows. The worker may go on changing its list while the answer is
         // checked here, so the answer has to show one consistent moment.
         const Sessions rows = firstRowsOf(w, step % 12);
         EXPECT_TRUE(std::ranges::none_of(rows, [](const SessionPtr &row) { return !row; }));
         EXPECT_TRUE(isSortedAndUnique(rows));
     }},
};

// Each call is carried over to the worker's thread, where the list is, in the order that its thread made it.
// Meanwhile the chat engine's signals and the view's requests keep the worker busy.
TEST_F(WorkerThread, PlainThreadsCallingTheQueuedSlotsDirectlyLeaveAConsistentListAndOneWarningEach)
{
    receiveSnapshot({sampleSession(group, 1)});
    load();
    // Installed after load(), so that messages from start-up are not counted.
    const LogCapture log;
    std::atomic<int> emittedElsewhere = 0;
    // The worker's thread is read once and copied into the lambda. Over a direct connection the
    // lambda runs on the emitting thread, so a signal emitted from a host's thread raises the
    // counter.
    const auto onWorkerThreadOnly = [&, thread = worker->thread()] {
        if (QThread::currentThread() != thread)
            ++emittedElsewhere;
    };
    // Declared after the counter and so destroyed before it, which ends the connections while the
    // counter still exists.
    const QObject watcher;
    const auto watch = [&](auto signal) {
        QObject::connect(worker, signal, &watcher, onWorkerThreadOnly, Qt::DirectConnection);
    };
    watch(&Worker::totalCountReady);
    watch(&Worker::dataInitialized);
    watch(&Worker::dataChanged);
    watch(&Worker::sortFinished);
    watch(&Worker::rangeDataReady);
    watch(&Worker::previewFileClosed);

    std::atomic<bool> hammering = true;
    std::vector<std::thread> hosts;
    for (int t = 0; t < hammeringThreads; ++t) {
        // t is copied, since the loop goes on changing its own while the threads run.
        hosts.emplace_back([this, t] {
            for (int step = 0; step < callsPerThread; ++step) {
                // The cycles of 19 slots and 40 chats share no factor, so each thread meets every
                // pairing within 760 steps. Thread 2 at step 18 takes entry (2 + 18) % 19 = 1,
                // initializeConnections, with group 1 + (14 + 18) % 40 = 33.
                const ClusterID id = groupId(1 + (t * 7 + step) % hammeredChats);
                misuses[(t + step) % misuses.size()].call(*worker, id, step);
            }
        });
    }
    // Load by the regular routes, an engine signal and an "Any thread" slot. Neither may add a
    // warning to the total checked below.
    std::thread serving([&] {
        for (uint step = 0; hammering; ++step) {
            const ClusterID id = groupId(100 + step % servedChats);
            Q_EMIT engine->addSessions({sampleSession(id, 1 + step)}, true);
            worker->requestDataRange({int(step % 20), 10, false});
            std::this_thread::sleep_for(50us);
        }
    });
    for (std::thread &host : hosts)
        host.join();
    // Cleared after the hosts have finished, to keep the worker busy throughout, and before the
    // join, or the serving thread would never leave its loop.
    hammering = false;
    serving.join();
    // A clear may be the last of the hosts' calls to arrive; a row that arrives after all of them leaves the
    // checks below a list to read.
    Q_EMIT engine->addSessions({sampleSession(groupId(100), 1)}, true);
    drain(worker);

    const Sessions rows = this->rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_TRUE(isSortedAndUnique(rows));
    // Position lookup and row list must describe the same order.
    onWorker([&] {
        for (int index = 0; index < int(rows.size()); ++index)
            EXPECT_EQ(positionOf(*worker, rows[index]->clusterID()), index);
    });
    SignalLog counted(worker, &Worker::totalCountReady);
    // With the default connection type the call is queued to the worker's thread, so it needs no
    // carrying over. The answer comes as totalCountReady, hence the log is connected first.
    QMetaObject::invokeMethod(worker, "getTotalCount");
    ASSERT_TRUE(counted.waitFor(1));
    EXPECT_EQ(std::get<0>(counted.last()), int(rows.size()));

    EXPECT_EQ(emittedElsewhere, 0);
    for (const Misuse &misuse : misuses)
        EXPECT_EQ(log.warningCount(misuseOf(misuse.slot)), 1) << misuse.slot;
    // One warning for each entry makes 19; a higher total means a message that no entry accounts
    // for.
    EXPECT_EQ(log.warningCount(), int(misuses.size()));
}

// Calls carried over, queued by an "Any thread" slot or answered while their caller waits keep one order.
TEST_F(WorkerThread, CallsFromOneThreadAreAnsweredInTheirOrderOnTheWorkersThread)
{
    const ClusterID newest = groupId(2);
    worker->addSessions({sampleSession(group, 1), sampleSession(newest, 2)});
    drain(worker);
    const LogCapture log;
    std::mutex mutex;
    QStringList answers;
    // An answer given on a wrong thread is marked, so the one comparison at the end checks order
    // and thread together. The mutex guards the list between the emitting thread and the test.
    const auto answer = [&, thread = worker->thread()](const QString &what) {
        const std::lock_guard lock(mutex);
        answers << (QThread::currentThread() == thread ? what : what + " elsewhere");
    };
    const QObject watcher;
    QObject::connect(
        worker, &Worker::dataChanged, &watcher,
        [&](const ChatListDataChange &change) {
            // The type serves as an index: 0 is added, 1 removed, 2 updated, 3 moved.
            answer(QStringList({"added", "removed", "updated", "moved"}).at(change.type));
        },
        Qt::DirectConnection);
    QObject::connect(
        worker, &Worker::totalCountReady, &watcher,
        [&](int count) { answer(QStringLiteral("count %1").arg(count)); }, Qt::DirectConnection);
    QObject::connect(
        worker, &Worker::sessionPositionFound, &watcher,
        [&](const ClusterID &, int position) { answer(QStringLiteral("position %1").arg(position)); },
        Qt::DirectConnection);
    QObject::connect(
        worker, &Worker::sortFinished, &watcher,
        [&](int count, const ClusterID &) { answer(QStringLiteral("sorted %1").arg(count)); },
        Qt::DirectConnection);

    // The removal leaves one row and the second add makes it two, so the counts tell between which
    // changes each question was answered. positionOf() waits for its answer, which puts the sort
    // after it.
    std::thread([&] {
        worker->removeSessions({sampleSession(newest, 2)});
        worker->getTotalCount();
        worker->addSessions({sampleSession(newest, 3)});
        worker->getTotalCount();
        EXPECT_EQ(positionOf(*worker, newest), 0);
        worker->sortData({});
    }).join();
    drain(worker);

    const std::lock_guard lock(mutex);
    EXPECT_EQ(answers, QStringList({"removed", "count 1", "added", "count 2", "position 0", "sorted 2"}));
}

/// Calls \a method with default values, and a message where it takes one, as a host that ignores the rule.
void callWithDefaults(Worker &worker, const QMetaMethod &method)
{
    // Owns the arguments until this function returns, as QGenericArgument only points to its data.
    // A slot that carries its call over must have copied them by then.
    std::vector<std::shared_ptr<void>> values;
    // QMetaMethod::invoke takes at most ten arguments. Entries left at their default have no name,
    // which ends the list.
    std::array<QGenericArgument, 10> arguments;
    for (int i = 0; i < method.parameterCount(); ++i) {
        const int type = method.parameterType(i);
        // A type without an id cannot be created. The assertion leaves only this helper, and the
        // caller goes on with the next method.
        ASSERT_NE(type, QMetaType::UnknownType) << method.methodSignature().constData();
        values.emplace_back(QMetaType::create(type),
                            [type](void *value) { QMetaType::destroy(type, value); });
        if (type == qMetaTypeId<ChatMsgPtr>())
            *static_cast<ChatMsgPtr *>(values.back().get()) = sampleMessage(groupId(1), 1);
        arguments[i] = QGenericArgument(method.parameterTypes()[i].constData(), values.back().get());
    }
    const int resultType = method.returnType();
    // A void slot has no result to create. The deleter tests for null because shared_ptr runs it
    // even for a null pointer.
    const std::shared_ptr<void> result(
        resultType == QMetaType::Void ? nullptr : QMetaType::create(resultType), [resultType](void *value) {
            if (value)
                QMetaType::destroy(resultType, value);
        });
    const QGenericReturnArgument returned(result ? method.typeName() : nullptr, result.get());
    EXPECT_TRUE(method.invoke(&worker, Qt::DirectConnection, returned, arguments[0], arguments[1],
                              arguments[2], arguments[3], arguments[4], arguments[5], arguments[6],
                              arguments[7], arguments[8], arguments[9]))
        << method.methodSignature().constData();
}

// The slots as the meta-object lists them, so that one added later is walked too. Only those that the header
// marks "Any thread" carry a call over without a warning.
TEST_F(WorkerThread, EverySlotCalledOffTheWorkersThreadIsCarriedOver)
{
    // A slot that may be called from any thread has to be named here, or the test expects a
    // warning from it.
    const std::set<QByteArray> anyThread{"addSessions",         "requestDataRange",
                                         "findSessionPosition", "hideSchoolTeacherSession",
                                         "updateAuxiliaryData", "onPollUnread"};
    CourseEngine::instance();
    load();
    worker->addSessions({sampleSession(group, 1)});
    const LogCapture log;
    const QMetaObject &meta = Worker::staticMetaObject;
    std::thread host([&] {
        // The second round shows that a repeated call does not warn again.
        for (int round = 0; round < 2; ++round) {
            for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
                if (meta.method(i).methodType() != QMetaMethod::Signal)
                    callWithDefaults(*worker, meta.method(i));
            }
        }
    });
    host.join();
    drain(worker);

    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() == QMetaMethod::Signal)
            continue;
        // Warnings are counted by name, so overloads and shortened forms of one slot share a
        // single warning.
        EXPECT_EQ(log.warningCount(misuseOf(method.name().constData())),
                  anyThread.contains(method.name()) ? 0 : 1)
            << method.methodSignature().constData();
    }
    EXPECT_TRUE(isSortedAndUnique(rows()));
}

// The caller waits for the answer of a slot that returns one, unless nothing could ever give it.
TEST_F(WorkerThread, AnAnswerCarriedOverComesWithoutADeadLock)
{
    worker->addSessions({sampleSession(group, 1), sampleSession(groupId(2), 2)});
    drain(worker);
    const LogCapture log;
    const auto fromPlainThread = [](const std::function<void()> &call) { std::thread(call).join(); };

    fromPlainThread([this] { EXPECT_EQ(positionOf(*worker, group), 1); });
    EXPECT_EQ(log.warningCount(misuseOf("findSessionPositionImpl")), 1);

    // On the worker's own thread a blocking call would wait for itself.
    onWorker([this] {
        EXPECT_EQ(positionOf(*worker, group), 1);
        EXPECT_EQ(idsOf(firstRowsOf(*worker, 1)), Ids{2});
    });
    EXPECT_EQ(log.warningCount(), 1);

    // A worker on a thread that runs no event loop: nobody would serve the call.
    std::binary_semaphore made{0};
    std::binary_semaphore asked{0};
    // Points to a local of the owner thread. It is valid from made.release() until asked.release()
    // lets that thread end.
    Worker *idle = nullptr;
    std::thread owner([&] {
        Worker own;
        own.addSessions({sampleSession(group, 1)});
        idle = &own;
        made.release();
        asked.acquire();
    });
    made.acquire();
    fromPlainThread([&] {
        // The session was added, yet the answers are -1 and no rows: the caller gives up rather
        // than wait for an event loop that does not run.
        EXPECT_EQ(positionOf(*idle, group), -1);
        EXPECT_EQ(firstRowsOf(*idle, 0), Sessions());
    });
    asked.release();
    owner.join();
    // The earlier warning plus one for each of the two slots asked on the idle worker, which
    // counts its own misuse afresh.
    EXPECT_EQ(log.warningCount(), 3);

    // At shut-down the call is dropped with the worker, or served before.
    intervals().listWorkerStop = 1ms;
    Occupied stuck(worker);
    std::atomic<bool> returned = false;
    std::thread waiting([&] {
        const Sessions rows = firstRowsOf(*worker, 0);
        EXPECT_TRUE(rows.empty() || idsOf(rows) == Ids({2, 500}));
        returned = true;
    });
    // The warning comes once the call is queued: this worker's, after the one that the idle worker gave.
    ASSERT_TRUE(waitUntil([&] { return log.warningCount(misuseOf("getSortedSessionsImpl")) == 2; }));
    // Released while a caller still waits for its answer; the caller has to return whichever way
    // this ends.
    Worker::release();
    intervals() = {};
    stuck.release();
    ASSERT_TRUE(waitUntil([&] { return returned.load(); }));
    waiting.join();
}

} // namespace
