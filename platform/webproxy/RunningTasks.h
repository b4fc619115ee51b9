#pragma once

#include "platform/base/Locked.h"
#include "platform/webproxy/IxoNetworkTask.h"

#include <QHash>

namespace WebProxy {

/// The request that each file task is at, so that any thread can cancel the task, also between two requests.
class RunningTasks
{
public:
    /// Starts the next request of a task. \a onEnd runs on the network thread.
    void run(const QString &taskId, const IxoNetworkTaskPtr &request, IxoNetworkTask::Handler onEnd);
    /// False when there is no such task.
    bool cancel(const QString &taskId);
    void remove(const QString &taskId);

private:
    struct Task
    {
        IxoNetworkTaskPtr request;
        bool cancelled = false;
    };

    IxoBase::Locked<QHash<QString, Task>> m_tasks;
};

} // namespace WebProxy
