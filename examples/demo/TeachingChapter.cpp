/*
 * Stores a task snapshot and reads it back through a second manager, then asks the web service for
 * a teacher's unread submissions. Releasing the task manager in between makes the counts come from
 * the file and not from memory. The user is entered as a teacher of the course before either part
 * begins.
 */
#include "Demo.h"
#include "IxoChatEngine/HomeworkManager.h"
#include "IxoChatEngine/TaskSyncManager.h"
#include "platform/base/IxoSettings.h"

#include <QFile>

using namespace IxoEngine;
using namespace Demo;

namespace {

void tellOfTeaching(Sandbox::Sandbox &sandbox)
{
    const ClusterID algebra(801, ClusterType::Course);
    ContactsEngine::instance()->setCluster(
        {.id = algebra,
         .members = {{.id = Sandbox::Sandbox::ownUid, .lessonIdentity = LessonIdentity::Teacher}}});

    IxoSettings::instance()->setSetting(TaskSyncManager::passphraseSetting, "only for this demo");
    TaskSyncManager::instance()->onSyncTaskSnapshot({{algebra, {1, 1, R"({"h":2,"e":1})"}}});
    TaskSyncManager::release();
    QFile file(QString("%1/history/Task%2S_3.0.db").arg(sandbox.folder()).arg(Sandbox::Sandbox::ownUid));
    // A plain SQLite database begins with this header, so its absence shows that the content isn't
    // stored as such.
    check(file.open(QIODevice::ReadOnly) && !file.readAll().startsWith("SQLite format 3"),
          "Algebra's task snapshot is stored encrypted.");
    file.close();
    // In the snapshot h is 2 and e is 1, which come back as the pair (2, 1).
    check(TaskSyncManager::instance()->queryTaskNum({algebra})[algebra] == std::tuple(2, 1),
          "After a restart it reads back: two pieces of homework, one exam.");

    sandbox.web().setReply("homework/api/homework.api.php?action=GetNoticeThNum", QJsonObject{{"num", 7}});
    HomeworkManager *homework = HomeworkManager::instance();
    const QObject view;
    int unread = 0;
    // The signal carries the course but no number, so the handler asks again to get the count. The
    // result of the first call below isn't used.
    QObject::connect(homework, &HomeworkManager::updateTeacherHwUnread, &view,
                     [&](quint64 courseId) { unread = homework->requestTeacherHwUnread(courseId, false); });
    homework->requestTeacherHwUnread(algebra.id(), false);
    await([&] { return unread == 7; }, "The teacher has 7 unread submissions.");
}

const Chapter teachingChapter(80, "Homework and exams", tellOfTeaching);

} // namespace
