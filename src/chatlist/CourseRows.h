#pragma once

#include "chatlist/CourseLessons.h"

#include <QStringList>

class ChatListDataWorker;

namespace IxoChatEngine {

class ChatList;

/// The steps on a course's row and lessons that the snapshot and the lesson events share.
class CourseRows
{
public:
    CourseRows(ChatListDataWorker &worker, ChatList &list, CourseLessons &lessons);

    /// False when the user is known not to be in the course. When that is not known yet the course counts as
    /// the user's, and a standard course is checked again once its cluster is loaded.
    bool admit(quint64 courseId, const CoursePtr &course);

    void insertMapCourse2Lessons(const ClusterID &key, const Lessons &lessons);
    /// The same for frequent events, with a throttled log line. Returns the lessons' ids.
    QStringList setMapCourse2Lessons(const ClusterID &key, const Lessons &lessons);
    void removeMapCourse2Lessons(const ClusterID &key);

    /// Lists the chat engine's session of the course, or a new one.
    void add(const ClusterID &key);
    /// Removes the row, if there is one, with its lessons, and tells those who follow the chat engine.
    void drop(const ClusterID &key);

    static bool chatEngineHolds(const ClusterID &key);
    /// Has the school's settings loaded before the view needs them.
    static void touchSchool(quint64 schoolId);

private:
    void processTransferStudentSession(const ClusterID &id);

    ChatListDataWorker &m_worker;
    ChatList &m_list;
    CourseLessons &m_lessons;
};

/// Has \a worker report the auxiliary data of \a key once the current event is over.
void scheduleAuxiliaryData(ChatListDataWorker &worker, const ClusterID &key);

} // namespace IxoChatEngine
