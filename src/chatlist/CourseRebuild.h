#pragma once

#include "chatlist/CourseRows.h"

namespace IxoChatEngine {

/// Brings the course rows and their lessons in line with the course engine's snapshot.
class CourseRebuild
{
public:
    CourseRebuild(ChatListDataWorker &worker, ChatList &list, CourseLessons &lessons, CourseRows &rows);

    void run();

private:
    void takePrimary(const CoursePtr &course);
    void takeSecondary(const CoursePtr &course);
    void retireSingleLesson(const ClusterID &key);
    void retire(const ClusterID &key);

    ChatListDataWorker &m_worker;
    ChatList &m_list;
    CourseLessons &m_lessons;
    CourseRows &m_rows;
    /// The keys that the snapshot in hand still vouches for.
    QSet<ClusterID> m_confirmed;
};

} // namespace IxoChatEngine
