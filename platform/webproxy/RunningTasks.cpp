#include "platform/webproxy/RunningTasks.h"

namespace WebProxy {

void RunningTasks::run(const QString &taskId, const IxoNetworkTaskPtr &request, IxoNetworkTask::Handler onEnd)
{
    m_tasks.with([&](auto &tasks) {
        Task &task = tasks[taskId];
        task.request = request;
        request->start(std::move(onEnd));
        if (task.cancelled)
            request->abort();
    });
}

bool RunningTasks::cancel(const QString &taskId)
{
    return m_tasks.with([&](auto &tasks) {
        const auto task = tasks.find(taskId);
        if (task == tasks.end())
            return false;
        task->cancelled = true;
        task->request->abort();
        return true;
    });
}

void RunningTasks::remove(const QString &taskId)
{
    m_tasks.with([&](auto &tasks) { tasks.remove(taskId); });
}

} // namespace WebProxy
