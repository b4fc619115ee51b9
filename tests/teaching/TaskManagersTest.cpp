/*
 * Drives the task store, and the exam and homework managers on top of it, against a real SQLite
 * file, with informs and replies supplied by the sandbox. A course's snapshot holds a time tag, a
 * version and JSON in which h counts homework and e exams. The managers report deletions only once
 * both kinds have been synced. Informs and queued calls arrive through the event loop, so the
 * tests drain a manager before they look at the result.
 */
#include "IxoChatEngine/ExamManager.h"
#include "IxoChatEngine/HomeworkManager.h"
#include "IxoChatEngine/StudyActivityMessagePushManager.h"
#include "IxoChatEngine/TaskSyncManager.h"
#include "TeachingTest.h"
#include "platform/serverproxy/GetSchoolInfo.h"
#include "support/Intervals.h"

#include <SQLiteCpp/Database.h>

using namespace IxoEngine;
using namespace Testing;
using namespace std::chrono_literals;
using SystemMessage::MessageType;

namespace {

using Counts = std::map<quint64, int>;
using Clusters = std::vector<ClusterID>;
using Ids = std::vector<quint64>;

ClusterID course(quint64 id)
{
    return {id, ClusterType::Course};
}

class Tasks : public TeachingTest
{
protected:
    // Long enough that an inform does not grow old in a slow run; the test that needs an old one
    // moves the clock instead.
    Tasks() { IxoChatEngine::intervals().freshTaskRequest = 1h; }
    // Runs before the base class takes the sandbox away, so the database is closed while its
    // folder still exists. The two managers go before the store they use.
    ~Tasks() override
    {
        HomeworkManager::release();
        ExamManager::release();
        TaskSyncManager::release();
        IxoChatEngine::intervals() = {};
    }

    static TaskSyncManager *tasks() { return TaskSyncManager::instance(); }

    static void store(quint64 id, quint64 timeTag, const std::string &json, quint32 version = 1)
    {
        tasks()->onSyncTaskSnapshot({{course(id), {timeTag, version, json}}});
    }

    static Counts exams()
    {
        // The entry for 999 must be gone from the result: the query replaces what the map held.
        Counts counts{{999, 1}};
        tasks()->queryExamSnapshot(counts);
        return counts;
    }

    static Counts homework()
    {
        Counts counts;
        tasks()->queryHomeworkSnapshot(counts);
        return counts;
    }

    static void syncBothSides()
    {
        tasks()->sync(TaskSyncManager::SyncExam);
        tasks()->sync(TaskSyncManager::SyncHomework);
    }

    static void deleteClusters(QObject *manager, const Clusters &clusters)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(manager, "onDelCluster", Qt::QueuedConnection,
                                              Q_ARG(std::vector<IxoEngine::ClusterID>, clusters)));
        drain(manager);
    }

    // A second connection to the file of user 1001. Without OPEN_CREATE it throws if the store has
    // not made the file.
    SQLite::Database openFile() const
    {
        return SQLite::Database(pathOf("history/Task1001_3.0.db").toStdString(), SQLite::OPEN_READWRITE);
    }

    const QString unreadPath = "homework/api/homework.api.php?action=GetNoticeThNum";
};

} // namespace

TEST_F(Tasks, OnlyNewerSnapshotsAreStoredAndTheySurviveARestart)
{
    // 2^64 - 2 does not fit the signed 64-bit integers of SQLite, so this ID shows whether the
    // conversion works both ways.
    constexpr quint64 hugeId = ~0ULL - 1;
    store(1, 10, R"({"h":1,"e":2})");
    // None of these three replaces the first: the tag is equal, then older, and then newer but
    // with version 2.
    store(1, 10, R"({"h":9})");
    store(1, 9, R"({"h":9})");
    store(1, 99, R"({"h":9})", 2);
    store(2, 1, R"({"h":0,"e":0})");
    store(hugeId, 1, R"({"e":1})");
    const MapTaskSnapshot newer{{course(hugeId), {2, 1, R"({"e":3})"}}};
    // Still waiting in the queue when release is called, and expected to be stored all the same.
    ASSERT_TRUE(QMetaObject::invokeMethod(tasks(), "onSyncTaskSnapshot", Qt::QueuedConnection,
                                          Q_ARG(MapTaskSnapshot, newer)));
    TaskSyncManager::release();

    // Course 2 has a row but only zero counts, and course 3 has no row; both are left out.
    EXPECT_EQ(tasks()->queryTaskNum({course(1), course(2), course(3), course(hugeId)}),
              (MapTaskNum{{course(1), {1, 2}}, {course(hugeId), {0, 3}}}));
    tasks()->onRemoveTaskSnapshot({course(1), course(hugeId)});
    EXPECT_EQ(openFile().execAndGet("SELECT group_concat(ClusterID) FROM TaskSnapshot").getString(), "2");
}

TEST_F(Tasks, ACountUpdateChangesNothingButItsCounts)
{
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the number would change if it
    // were ever read as one.
    store(1, 5, R"({"z": 9007199254740993, "h": 1, "e": 2})");
    store(2, 5, R"({"h":3,"e":4})");
    store(4, 5, "[1]");
    store(5, 5, R"({"h":true})");
    // The map is the full list of exam counts: courses 2 and 5 are not in it and drop to 0, course
    // 3 gets a new row with tag 0, and course 4 stays as it is because its JSON is no object.
    tasks()->updateExamSnapshot({{1, 7}, {3, 8}, {4, 9}});

    EXPECT_EQ(exams(), (Counts{{1, 7}, {3, 8}}));
    EXPECT_EQ(homework(), (Counts{{1, 1}, {2, 3}, {5, 1}}));
    EXPECT_EQ(openFile()
                  .execAndGet("SELECT group_concat(TaskSnapshotTimeTag || TaskSnapshot) FROM TaskSnapshot")
                  .getString(),
              R"(5{"z":9007199254740993,"h":1,"e":7},5{"h":3,"e":0},5[1],5{"h":true,"e":0},0{"h":0,"e":8})");
}

TEST_F(Tasks, AFailedWriteChangesNothing)
{
    const LogCapture log;
    store(1, 1, R"({"e":2})");
    // The broken JSON of course 2 also undoes the change to course 1, since a call is stored as a
    // whole.
    tasks()->onSyncTaskSnapshot({{course(1), {2, 1, R"({"e":5})"}}, {course(2), {2, 1, "{"}}});
    store(1, 3, std::string(100'000, '[') + std::string(100'000, ']'));
    openFile().exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON TaskSnapshot BEGIN SELECT RAISE(ABORT, 'full'); END");
    // Would set course 1 to 0 as well, but the refused insert of course 3 takes that back, so its
    // count of 2 remains.
    tasks()->updateExamSnapshot({{3, 1}});

    EXPECT_EQ(exams(), (Counts{{1, 2}}));
    EXPECT_EQ(log.count("exception: "), 3);
}

TEST_F(Tasks, ReadersOnOtherThreadsCostNoWrite)
{
    const LogCapture log;
    // Creates the store before the readers start, so that they meet an open database.
    tasks();
    std::atomic_bool done = false;
    std::vector<std::thread> readers(3);
    for (std::thread &reader : readers) {
        reader = std::thread([&] {
            while (!done)
                exams();
        });
    }
    for (quint64 id = 1; id <= 50; ++id)
        store(id, 1, R"({"e":1})");
    done = true;
    for (std::thread &reader : readers)
        reader.join();

    EXPECT_EQ(exams().size(), 50U);
    EXPECT_FALSE(log.contains("exception: "));
}

TEST_F(Tasks, SyncCompletesOnceBothSidesHaveReported)
{
    store(2, 1, R"({"h":1})");
    store(3, 1, "{}");
    store(1, 1, R"({"e":1})");
    SignalLog complete(tasks(), &TaskSyncManager::syncComplete);
    QObject::connect(tasks(), &TaskSyncManager::syncComplete, [] { EXPECT_TRUE(tasks()->isSynced()); });

    tasks()->sync(TaskSyncManager::SyncExam);
    EXPECT_FALSE(tasks()->isSynced(TaskSyncManager::SyncHomework));
    EXPECT_EQ(complete.count(), 0);
    tasks()->sync(TaskSyncManager::SyncHomework);
    EXPECT_EQ(std::get<0>(complete.last()), (Ids{2, 1}));
    // With both sides in, a further report completes again at once; after SyncType(4) the same
    // report no longer does.
    tasks()->sync(TaskSyncManager::SyncExam);
    EXPECT_EQ(complete.count(), 2);

    tasks()->sync(TaskSyncManager::SyncType(4));
    tasks()->sync(TaskSyncManager::SyncExam);
    EXPECT_FALSE(tasks()->isSynced());
    EXPECT_EQ(complete.count(), 2);
}

TEST_F(Tasks, ChangedSnapshotsAreRequestedUnlessAnInformJustBroughtTheNews)
{
    QObject *examManager = ExamManager::instance();
    QObject *homeworkManager = HomeworkManager::instance();
    // Comes before the sync, so it does not count as fresh news and course 1 is still requested
    // below.
    inform(MessageType::Exam, R"({"data":{"courseId":1}})");
    drain(examManager);
    syncBothSides();
    inform(MessageType::Exam, R"({"data":{"courseId":"2"}})");
    inform(MessageType::Exam, R"({"data":{"courseId":3}})");
    // For homework course_id is the field that counts; if courseId did, course 1 would be missing
    // from the homework requests.
    inform(MessageType::Homework, R"({"data":{"course_id":3,"courseId":1}})");
    drain(examManager);
    drain(homeworkManager);
    store(4, 1, R"({"h":0,"e":5})");

    SignalLog examRequests(tasks(), &TaskSyncManager::requestExam);
    SignalLog homeworkRequests(tasks(), &TaskSyncManager::requestHomework);
    std::string order;
    QObject::connect(tasks(), &TaskSyncManager::requestHomework, [&] { order += 'h'; });
    QObject::connect(tasks(), &TaskSyncManager::requestExam, [&] { order += 'e'; });
    MapTaskSnapshot changed;
    for (const quint64 id : {1, 2, 3, 4})
        changed[course(id)] = {2, 1, R"({"h":0,"e":6})"};
    tasks()->onUpdateTaskSnapshot(changed);
    // Exam requests leave out 2 and 3, whose exam informs are fresh. Homework requests leave out 3
    // for the same reason, and 4, whose count was 0 and stays 0. Nothing is requested for course
    // 3, and its snapshot is not stored either, so the exam counts lack it.
    EXPECT_EQ(std::get<0>(examRequests.last()), (Clusters{course(1), course(4)}));
    EXPECT_EQ(std::get<0>(homeworkRequests.last()), (Clusters{course(1), course(2)}));
    EXPECT_EQ(order, "he");
    EXPECT_EQ(exams(), (Counts{{1, 6}, {2, 6}, {4, 6}}));

    // The informs are now as old as the limit set in the fixture, so 2 and 3 are requested as
    // well.
    IxoTime::setOffset(1h);
    tasks()->onUpdateTaskSnapshot(changed);
    EXPECT_EQ(std::get<0>(examRequests.last()).size(), 4U);
}

TEST_F(Tasks, DeletingACourseZeroesOnlyItsOwnCountOfThatKind)
{
    store(1, 1, R"({"h":1,"e":2})");
    store(2, 1, R"({"h":3,"e":4})");
    ExamManager::instance()->init();
    HomeworkManager::instance()->init();
    SignalLog examsChanged(ExamManager::instance(), &ExamManager::updateExams);
    SignalLog homeworkChanged(HomeworkManager::instance(), &HomeworkManager::updateHomeworks);
    deleteClusters(ExamManager::instance(), {course(1)});
    EXPECT_EQ(examsChanged.count(), 0) << "not synced yet";

    syncBothSides();
    deleteClusters(ExamManager::instance(), {course(1), course(9)});
    deleteClusters(HomeworkManager::instance(), {course(2)});
    EXPECT_EQ(std::get<0>(examsChanged.last()), Ids{1});
    EXPECT_EQ(std::get<0>(homeworkChanged.last()), Ids{2});
    EXPECT_EQ(exams(), (Counts{{2, 4}}));
    EXPECT_EQ(homework(), (Counts{{1, 1}}));

    deleteClusters(ExamManager::instance(), {course(2)});
    EXPECT_EQ(std::get<0>(examsChanged.last()), Ids{2});
}

TEST_F(Tasks, TheTeachersUnreadCountIsFetchedAndKeptUntilTheContactsSync)
{
    ContactsEngine::instance()->setCluster(
        {.id = course(5), .members = {{.id = ownUid, .lessonIdentity = LessonIdentity::Teacher}}});
    ContactsEngine::instance()->setCluster({.id = course(6), .members = {{.id = ownUid}}});
    const LogCapture log;
    HomeworkManager *manager = HomeworkManager::instance();
    SignalLog updated(manager, &HomeworkManager::updateTeacherHwUnread);
    sandbox.web().setReply(unreadPath, QJsonObject{{"num", 7}});

    // Course 404 is unknown and is not asked for. For course 5 the call answers 0 at once, and the
    // count arrives later with the signal.
    EXPECT_EQ(manager->requestTeacherHwUnread(404, true), 0);
    EXPECT_EQ(manager->requestTeacherHwUnread(5, false), 0);
    ASSERT_TRUE(updated.waitFor(1));
    EXPECT_EQ(manager->requestTeacherHwUnread(5, false), 7);
    EXPECT_EQ(sandbox.web().requests(unreadPath).at(0).value("course_id"), "5");

    syncBothSides();
    sandbox.web().setReply(unreadPath, QJsonObject{{"num", 8}});
    // The first three differ from the last in a numeric option, another option, or a course where
    // the user is no teacher. One fetch comes of the four, as the total of three requests below
    // shows.
    inform(MessageType::Homework, R"({"option":3,"data":{"course_id":5}})");
    inform(MessageType::Homework, R"({"option":"6","data":{"course_id":5}})");
    inform(MessageType::Homework, R"({"option":"3","data":{"course_id":6}})");
    inform(MessageType::Homework, R"({"option":"3","data":{"course_id":5}})");
    ASSERT_TRUE(updated.waitFor(2));

    sandbox.web().fail(unreadPath);
    EXPECT_EQ(manager->requestTeacherHwUnread(5, true), 0);
    ASSERT_TRUE(waitUntil([&] { return log.contains("errorNo=-1"); }));
    EXPECT_EQ(manager->requestTeacherHwUnread(5, false), 8);
    EXPECT_EQ(sandbox.web().requests(unreadPath).size(), 3U);

    Q_EMIT ContactsEngine::instance()->syncSnapshotComplete();
    drain(manager);
    EXPECT_EQ(manager->requestTeacherHwUnread(5, false), 0);

    SignalLog deleted(manager, &HomeworkManager::updateHomeworks);
    const int fetched = updated.count();
    deleteClusters(manager, {course(6), course(5)});
    ASSERT_EQ(updated.count(), fetched + 1);
    EXPECT_EQ(std::get<0>(updated.last()), 5U) << "the teacher is told to ask again";
    EXPECT_EQ(deleted.count(), 0) << "neither had a count";
}

TEST_F(Tasks, StudyNoticesArePublishedWithTheirSenderAndSchoolChangesAreFetched)
{
    auto &manager = StudyActivityMessagePushManager::instance();
    SignalLog popped(&manager, &StudyActivityMessagePushManager::signalPopStudyActivityNotice);
    // As the context object it ends the connection together with the test; the lambda refers to a
    // local list that StateStore would otherwise outlive.
    const QObject receiver;
    Ids senders;
    QObject::connect(&StateStore::instance(), &StateStore::signalRealTimeUpdate, &receiver,
                     [&](const QSharedPointer<AppendixDataPod> &pod) { senders.push_back(pod->sourceUid); });

    inform(MessageType::StudyActivity, "not JSON");
    inform(MessageType::Exam, R"({"title":"Exam"})");
    inform(MessageType::StudyActivity, R"({"title":"Quiz"})");
    // The ID may be a number or a string; 0 and a missing one lead to no request.
    for (const char *appendix : {R"({"sid":1000000})", R"({"sid":"43"})", R"({"sid":"0"})", "{}"})
        inform(MessageType::SchoolInfoChanged, appendix);
    drain(&manager);

    EXPECT_EQ(senders, Ids{peerUid});
    EXPECT_EQ(popped.count(), 1);
    const auto requests = sandbox.server().requests<GetSchoolInfo>();
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[0].schoolId, 1000000U);
    EXPECT_EQ(requests[1].schoolId, 43U);
}
