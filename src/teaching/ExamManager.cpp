/*
 * Runs the exam side of the task handling in a singleton with a thread of its own. Exam informs go
 * through a filter to the manager, which stamps the course's request in its TaskSide. Removed
 * clusters drop their counts there, and updateExams reports the courses that this changed. The
 * exam and unread queries answer with fixed empty values.
 */
#include "IxoChatEngine/ExamManager.h"

#include "listener/Listen.h"
#include "support/ThreadedSingleton.h"
#include "teaching/TaskSide.h"

using namespace IxoChatEngine;
using SystemMessage::Inform;

namespace {

// Each call returns a new set of references to the same three statics, so instance() and release()
// share one pointer and one lock.
ThreadedSingleton<ExamManager> examSingleton()
{
    static std::atomic<ExamManager *> instance;
    static QThread *thread;
    static QReadWriteLock lock;
    return {instance, thread, lock};
}

std::shared_ptr<ListenAble> filterExamInform(const std::shared_ptr<Inform> &inform)
{
    return inform->getType() == SystemMessage::MessageType::Exam ? inform : nullptr;
}

} // namespace

struct ExamManager::Private
{
    void dealExamInform(const Inform &inform) const
    {
        if (const auto appendix = readTaskInform(inform))
            side.stampRequest(informedCourseId(*appendix, u"courseId"));
    }

    TaskSide side{TaskKind::Exam};
};

ExamManager *ExamManager::instance()
{
    const auto subscribe = [](ExamManager &manager) {
        const auto deal = [&manager](const std::shared_ptr<Inform> &inform) {
            manager.d->dealExamInform(*inform);
        };
        listen<Inform>(&manager, deal, filterExamInform);
    };
    return examSingleton().instance(
        "QThread-ExamManager", [] { return new ExamManager; }, subscribe);
}

void ExamManager::release()
{
    // Subscriptions end on the manager's own thread, as its last call before the object is
    // deleted. No deadline is given, so this blocks until that thread has ended.
    examSingleton().release([](ExamManager &manager) { endSubscriptions(&manager); });
}

ExamManager::ExamManager(QObject *parent) : QObject(parent), d(std::make_unique<Private>())
{
    qRegisterMetaType<ExamInfoPtr>();
}

ExamManager::~ExamManager() = default;

void ExamManager::init()
{
    d->side.loadCounts();
}

int ExamManager::examNum(quint64)
{
    return 0;
}

bool ExamManager::hasExam(quint64 courseId)
{
    return examNum(courseId) > 0;
}

const std::shared_ptr<ExamInfo> ExamManager::findExam(quint64)
{
    return nullptr;
}

int ExamManager::getUnreadCount(quint64)
{
    return 0;
}

void ExamManager::onSyncComplete() {}

void ExamManager::onAddCluster(std::vector<ClusterID>) {}

void ExamManager::onDelCluster(std::vector<ClusterID> clusters)
{
    if (!d->side.isSynced())
        return;
    // An empty result means that no count changed, and then no signal goes out.
    if (const std::vector<quint64> changed = d->side.dropCounts(clusters); !changed.empty())
        Q_EMIT updateExams(changed);
}
