/*
 * Follows course rows through the chat list, from the first snapshot to lesson events, retired
 * courses and membership checks. The tests change the data in CourseEngine first and emit the
 * matching signal afterwards, since the worker looks the lessons up when the signal arrives. Rows
 * are ordered by their nearest lesson, so the order of the ids shows which start time was used.
 */
#include "ChatListFixture.h"

#include "chatlist/LessonRules.h"
#include "platform/base/IxoTime.h"

#include <QSemaphore>

using namespace IxoChatEngine;
using namespace Testing;
using namespace std::chrono_literals;

namespace {

constexpr quint64 school = Sandbox::Sandbox::schoolId;

SnapshotLesson lessonIn(std::chrono::seconds wait, quint64 id, quint16 type = LessonType::Standard)
{
    // Start times are relative to now, because the rules depend on how far away a lesson is.
    return {.lessonId = id, .lessonType = type, .startTime = IxoTime::getSecsSinceEpoch() + wait.count()};
}

class CourseRowsTest : public ChatListFixture
{
protected:
    /// Course 1 has a lesson in two hours, single-lesson course 2 one in an hour, and course 3 none.
    void loadCourses()
    {
        offerCourses();
        ASSERT_EQ(ids(), Ids({2, 1}));
    }

    void offerCourses()
    {
        courses->setCourses({{school, 1}, {school, 3}}, {{school, 2, CourseType::SingleLesson}});
        courses->setLessons(1, {lessonIn(2h, 11), lessonIn(48h, 12)});
        courses->setLessons(2, {lessonIn(1h, 21, LessonType::Single)});
        load();
        // The snapshot is completed only after the lessons are set and the list is loaded.
        courses->completeSnapshot();
    }

    CourseEngine *courses = CourseEngine::instance();
};

TEST_F(CourseRowsTest, TheViewGetsTheNearLessonsAndTheDisabledOnes)
{
    loadCourses();
    // Row updates left over from loading must be through before the log starts, or they would be
    // counted as redraws.
    drain(worker);
    SignalLog redrawn(worker, &Worker::sessionUpdated);
    SignalLog extras(worker, &Worker::auxiliaryDataUpdated);
    onWorker([this] {
        worker->onStartupClassroom(1, 11, 2);
        // The repeated call changes nothing, so only one redraw is expected.
        worker->onStartupClassroom(1, 11, 2);
        worker->updateAuxiliaryData({groupId(1)});
    });

    EXPECT_EQ(redrawn.count(), 1);
    const SessionAuxiliaryData data = std::get<0>(extras.last()).value(groupId(1));
    // Lesson 11 starts in two hours and is passed on; lesson 12 is 48 hours away and is left out.
    EXPECT_EQ(data.lessons, SnapshotLessons{courses->getLesson(11)});
    EXPECT_EQ(data.disabledLessonIds, QSet<quint64>{11});
}

TEST_F(CourseRowsTest, AClosedClassEntryKeepsTheCoursesOutOfTheList)
{
    CoreEngine::instance()->setConfigValue("closeChatClassEntry", true);
    offerCourses();
    drain(worker);
    EXPECT_EQ(ids(), Ids());
    // CoreEngine is one shared instance, so the value is set back. The check above does not end
    // the test on failure, so this line still runs.
    CoreEngine::instance()->setConfigValue("closeChatClassEntry", false);
}

TEST_F(CourseRowsTest, LessonEventsMoveAddAndDropRowsAndReportMissedLessons)
{
    loadCourses();
    SignalLog missed(courses, &CourseEngine::signalLessonMissedFromCourseRecentLessons);
    courses->setLessons(1, {lessonIn(10min, 11)});
    courses->setLessons(3, {lessonIn(3h, 31, LessonType::Temporary)});
    Q_EMIT courses->signalLessonsInfoChanged({{school, 3, 39}, {school, 1, 11}, {school, 1, 12}});
    // Lesson 11 now starts in 10 minutes, which puts course 1 ahead of course 2. Course 3 has only
    // a temporary lesson and gets no row.
    EXPECT_EQ(ids(), Ids({1, 2}));
    // Lesson 12 was announced as changed but is no longer among the lessons of course 1, so it is
    // reported as missed.
    EXPECT_EQ(missed.all(), std::vector({std::tuple(school, quint64(1), quint64(12))}));

    courses->setLessons(3, {lessonIn(3h, 32)});
    Q_EMIT courses->signalLessonAdded(school, 3, 32);
    courses->setLessons(1, {});
    Q_EMIT courses->signalRemoveLesson(school, 1, 11);
    // Lesson 32 gives course 3 a row behind course 2, three hours against one, and course 1 goes
    // with its last lesson.
    EXPECT_EQ(ids(), Ids({2, 3}));
}

TEST_F(CourseRowsTest, AForgottenSingleLessonCourseLosesItsRow)
{
    loadCourses();
    courses->setCourses({{school, 1}}, {});
    Q_EMIT courses->signalRemoveCourse(school, 2);
    EXPECT_EQ(ids(), Ids{1});
}

TEST_F(CourseRowsTest, ALaterSnapshotKeepsOnlyTheRetiredCoursesThatHaveAChat)
{
    receiveSnapshot({sampleSession(Sandbox::Sandbox::addGroup(1), 1)});
    loadCourses();
    courses->setCourses({}, {});
    courses->completeSnapshot();

    // Both courses are retired, but only course 1 has a chat session to fall back on.
    ASSERT_EQ(ids(), Ids{1});
    EXPECT_EQ(rows()[0]->helpTime(), 0U);
}

TEST_F(CourseRowsTest, ATransferredStudentLosesTheRowEvenWhenTheAnswerIsLate)
{
    // The time-out passes before the backend answers, so the removal has to come from the late
    // answer.
    intervals().fetchTimeout = 0ms;
    const auto answer = std::make_shared<QSemaphore>();
    ContactsEngine::Backend backend;
    backend.loadCluster = [answer](const ClusterID &id, const std::vector<quint64> &) {
        answer->acquire();
        // Passing the permit on lets a single release from the test free all waiting calls, one
        // after the other.
        answer->release();
        // The member list holds only the peer, so the user no longer belongs to the group.
        ContactsEngine::instance()->setCluster({.id = id, .members = {{Sandbox::Sandbox::peerUid, "Peer"}}});
    };
    ContactsEngine::instance()->setBackend(backend);
    loadCourses();
    drain(worker);
    answer->release();

    EXPECT_TRUE(waitUntil([this] { return ids() == Ids{2}; }));
    Q_EMIT courses->signalLessonStart(school, 1, 11);
    // A lesson start must not bring back the row of a course the user has left.
    EXPECT_EQ(ids(), Ids{2});
}

TEST_F(CourseRowsTest, AnAnsweredMembershipCheckIsNotRepeatedAtTheTimeOut)
{
    intervals().fetchTimeout = 100ms;
    ContactsEngine::Backend backend;
    backend.loadCluster = [](const ClusterID &id, const std::vector<quint64> &) {
        ContactsEngine::instance()->setCluster({.id = id, .members = {{Sandbox::Sandbox::peerUid, "Peer"}}});
    };
    ContactsEngine::instance()->setBackend(backend);
    courses->setCourses({{school, 1}}, {});
    courses->setLessons(1, {lessonIn(2h, 11)});
    load();
    courses->completeSnapshot();
    ASSERT_TRUE(waitUntil([this] { return ids().empty(); }));

    // The course comes back without a membership check of its own.
    Q_EMIT courses->signalCourseAdded(school, 1);
    ASSERT_EQ(ids(), Ids{1});
    // 200ms is well past the 100ms time-out, so a second check from the old request would have
    // removed the row by now.
    QThread::msleep(200);
    drain(worker);
    EXPECT_EQ(ids(), Ids{1});
}

TEST(LessonRules, NullAndUnscheduledLessonsAreHarmless)
{
    // One entry is null and the other has no start time; the rules must get past both and keep
    // them in the list.
    SnapshotLessons lessons{nullptr, SnapshotLessonPtr::create()};

    EXPECT_FALSE(isSingleLesson(lessons));
    EXPECT_FALSE(isUnknowLesson(SnapshotCoursePtr::create(), lessons));
    EXPECT_EQ(firstStartTime(lessons), 0);
    EXPECT_TRUE(filterLessons(lessons).isEmpty());
    removeTemporaryLesson(lessons);
    EXPECT_EQ(lessons.size(), 2);
}

} // namespace
