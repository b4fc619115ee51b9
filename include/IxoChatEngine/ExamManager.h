#pragma once

#include "IxoChatEngine/ExamInfo.h"
#include "IxoChatEngine/Export.h"
#include "IxoChatEngine/SignalTypes.h"

#include <QObject>

#include <memory>
#include <vector>

/// Tells TaskSyncManager of the server's exam informs, and drops the exam counts of deleted courses. Both
/// begin once the exam side is synced.
///
/// It lives on "QThread-ExamManager"; the public functions run on the caller's thread.
class IXO_CHAT_EXPORT ExamManager : public QObject
{
    Q_OBJECT

public:
    /// The manager; the first call makes it and its thread. Construct the QCoreApplication first: without one
    /// the first call stops the process with a message that says so.
    static ExamManager *instance();
    /// Ends the thread and destroys the manager. ChatEngine::release() calls it.
    static void release();

    ~ExamManager() override;

    /// Loads the stored exam counts, so that updateExams() can tell which courses lose one.
    void init();

    /// These four answer with nothing for every course: TaskSyncManager serves the counts.
    int examNum(quint64 courseId);
    bool hasExam(quint64 courseId);
    const std::shared_ptr<ExamInfo> findExam(quint64 courseId);
    int getUnreadCount(quint64 courseId);

Q_SIGNALS:
    /// These courses were deleted and had an exam count.
    void updateExams(std::vector<quint64> courses);

    /// The three are for the client's own use; never emitted here.
    void examNoticeSignal(qulonglong sourceUid, int option, ExamInfoPtr examInfo, bool isTeacherRole);
    void examDeleteNoticeSingal(qulonglong courseId, qulonglong examId);
    void examPageRefreshSignal(qulonglong courseId);

private Q_SLOTS:
    /// The host connects these by name. The first two have no effect.
    void onSyncComplete();
    void onAddCluster(std::vector<IxoEngine::ClusterID> clusters);
    /// Zeroes the exam counts of \a clusters; updateExams() answers.
    void onDelCluster(std::vector<IxoEngine::ClusterID> clusters);

private:
    explicit ExamManager(QObject *parent = nullptr);

    struct Private;
    const std::unique_ptr<Private> d;
};
