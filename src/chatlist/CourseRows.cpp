/*
 * Keeps the lessons store and the list's rows in step for one course at a time. The insert and set
 * steps only store lessons and post a report of the auxiliary data, so the caller decides whether
 * a row is added, sorted or updated. Removal takes the row out first and the lessons after it.
 * Membership comes from what the contacts engine knows at the time; while it knows nothing the
 * course is let in, and a delayed check may take its row and lessons out again.
 */
#include "chatlist/CourseRows.h"

#include "IxoChatEngine/ChatEngine.h"
#include "IxoChatEngine/ChatListDataWorker.h"
#include "async/Post.h"
#include "chatlist/ChatList.h"
#include "chatlist/ClusterFacts.h"
#include "chatlist/LessonRules.h"
#include "platform/contacts/ContactsEngine.h"
#include "platform/core/SchoolSettingManager.h"
#include "platform/course/CourseUtilities.h"
#include "platform/utils/IxoUtils.h"
#include "support/Intervals.h"
#include "support/Logging.h"

#include <QTimer>

namespace IxoChatEngine {
namespace {

constexpr int lessonLogPeriodSeconds = 300;

} // namespace

CourseRows::CourseRows(ChatListDataWorker &worker, ChatList &list, CourseLessons &lessons)
    : m_worker(worker),
      m_list(list),
      m_lessons(lessons)
{
}

bool CourseRows::admit(quint64 courseId, const CoursePtr &course)
{
    const ClusterID id = courseCluster(courseId);
    const Membership membership = ownMembership(id);
    if (membership == Membership::Unknown && course && course->courseType == CourseType::Standard) {
        // Shared by both paths below: the timer does nothing once the fetch has led to a check,
        // while a fetch that ends after the timer checks a second time. The check uses this object
        // but is bound to the worker alone, so this object must last as long as the worker handles
        // events.
        const auto isChecked = std::make_shared<bool>(false);
        const auto check = [this, id, isChecked] {
            *isChecked = true;
            processTransferStudentSession(id);
        };
        // Posted, because a fetch that is over at once would check before the caller has added the row.
        auto fetch = ContactsEngine::instance()->fetchClusterInfo(id, {});
        fetch.then(&m_worker, [this, check] { ixo_async::post(&m_worker, check); });
        // Not a time-out that gives the fetch up: its late answer is what removes the row.
        QTimer::singleShot(intervals().fetchTimeout, &m_worker, [check, isChecked] {
            if (!*isChecked)
                check();
        });
    }
    return membership != Membership::Outsider;
}

void CourseRows::processTransferStudentSession(const ClusterID &id)
{
    // Membership is read afresh, and if it is still Unknown the row stays. A second check after a
    // removal ends here too, as the row is no longer listed.
    if (!m_list.rows().contains(id) || ownMembership(id) != Membership::Outsider)
        return;
    m_list.remove(id);
    removeMapCourse2Lessons(id);
}

void CourseRows::insertMapCourse2Lessons(const ClusterID &key, const Lessons &lessons)
{
    if (!lessons.isEmpty())
        qCInfo(lcChatList) << "insert course recent lessons " << key.id()
                           << CourseUtilities::idStrOfLessons(lessons);
    m_lessons.store(key, lessons);
    scheduleAuxiliaryData(m_worker, key);
}

QStringList CourseRows::setMapCourse2Lessons(const ClusterID &key, const Lessons &lessons)
{
    QStringList ids = CourseUtilities::idStrOfLessons(lessons);
    // Course 7 with lessons 1 and 2 gives "cid:7 lessons: 1,2", so a change in the set of lessons
    // makes a new text for the throttle.
    const QString text = QStringLiteral("cid:%1 lessons: %2").arg(key.id()).arg(ids.join(u','));
    if (IxoUtils::logDistinctForPeriod(text, lessonLogPeriodSeconds))
        qCInfo(lcChatList) << "set course recent lessons " << text;
    m_lessons.store(key, lessons);
    scheduleAuxiliaryData(m_worker, key);
    return ids;
}

void CourseRows::removeMapCourse2Lessons(const ClusterID &key)
{
    qCInfo(lcChatList) << "remove session, remove course rencent lessons" << key.id();
    m_lessons.erase(key);
    // The row may be gone by now: processTransferStudentSession and drop both remove it before
    // they call this, so resort has to accept a key that is not listed.
    m_list.resort(key);
    scheduleAuxiliaryData(m_worker, key);
}

void CourseRows::add(const ClusterID &key)
{
    const SessionPtr session = ChatEngine::instance()->showSession(key);
    // The chat engine's own session comes first, so that the row and the chat share one object. A
    // bare session with just the key stands in when there is none.
    m_list.add(session ? session : std::make_shared<Session>(key));
}

void CourseRows::drop(const ClusterID &key)
{
    // Holds the session beyond its removal from the list, because the signal at the end still
    // hands it on.
    const SessionPtr session = m_list.rows().findSession(key);
    if (!session)
        return;
    m_list.remove(key);
    removeMapCourse2Lessons(key);
    // Emitted last, when the row and lessons are gone. ListWiring connects this signal to the
    // worker's hideSessions, so the worker hears of its own removal too, in a later event.
    Q_EMIT ChatEngine::instance()->deleteSessions({session});
}

bool CourseRows::chatEngineHolds(const ClusterID &key)
{
    return ChatEngine::instance()->findSession(key) != nullptr;
}

void CourseRows::touchSchool(quint64 schoolId)
{
    Org::SchoolSettingManager::getInstance()->getShoolSettingInfo(schoolId, false);
}

void scheduleAuxiliaryData(ChatListDataWorker &worker, const ClusterID &key)
{
    // The key is captured by copy, as the caller's reference may have ended by the time the posted
    // call runs.
    ixo_async::post(&worker, [&worker, key] { worker.updateAuxiliaryData({key}); });
}

} // namespace IxoChatEngine
