#pragma once

#include "IxoChatEngine/Export.h"
#include "IxoChatEngine/HomeworkInfo.h"
#include "IxoChatEngine/SignalTypes.h"

#include <QObject>

#include <memory>
#include <vector>

class IxoNetworkResult;
namespace SystemMessage {
struct Inform;
}

/// Serves a teacher's count of unread homework for each course. Once the homework side is synced, it also
/// tells TaskSyncManager of the server's homework informs and drops the homework counts of deleted courses.
///
/// It lives on "QThread-HomeworkManager"; the public functions run on the caller's thread.
class IXO_CHAT_EXPORT HomeworkManager : public QObject
{
    Q_OBJECT

public:
    /// The manager; the first call makes it and its thread. Construct the QCoreApplication first: without one
    /// the first call stops the process with a message that says so.
    static HomeworkManager *instance();
    /// Ends the thread and destroys the manager. ChatEngine::release() calls it.
    static void release();

    ~HomeworkManager() override;

    /// Loads the stored homework counts, so that updateHomeworks() can tell which courses lose one.
    void init();

    /// These three answer with nothing for every course: TaskSyncManager serves the counts.
    int homeworkNum(quint64 courseId);
    bool hasHomework(quint64 courseId);
    const std::shared_ptr<HomeworkInfo> findHomework(quint64 courseId);

    /// The known unread count. Without one, or with \a force, it answers 0 and fetches the count, and
    /// updateTeacherHwUnread() follows on success. Only 0 for a course that the user is not in.
    int requestTeacherHwUnread(quint64 courseId, bool force);

Q_SIGNALS:
    /// These courses were deleted and had a homework count.
    void updateHomeworks(std::vector<quint64> courses);
    /// Ask requestTeacherHwUnread() again: the count was fetched, or the course was deleted.
    void updateTeacherHwUnread(qulonglong courseId);
    /// Carries a fetch to the manager's thread.
    void innerRequestTeacherHwUnread(qulonglong courseId);

    /// The three are for the client's own use; never emitted here.
    void homeworkNoticeSignal(qulonglong sourceUid, int option, HomeworkEntityPtr hwInfo, bool isTeacherRole);
    void homeworkDeleteNoticeSingal(qulonglong courseId, qulonglong homeworkId);
    void homeworkPageRefreshSignal(qulonglong courseId);

private Q_SLOTS:
    /// The host connects the first three by name. The first two have no effect.
    void onSyncComplete();
    void onAddCluster(std::vector<IxoEngine::ClusterID> clusters);
    /// Zeroes the homework counts of \a clusters. Emits updateTeacherHwUnread() for each that the user
    /// teaches, then updateHomeworks().
    void onDelCluster(std::vector<IxoEngine::ClusterID> clusters);
    void onRequestTeacherHwUnread(qulonglong courseId);

private:
    explicit HomeworkManager(QObject *parent = nullptr);

    void dealHomeworkInform(const SystemMessage::Inform &inform);
    void onTeacherHwUnreadReply(quint64 courseId, const IxoNetworkResult &result);

    struct Private;
    const std::unique_ptr<Private> d;
};
