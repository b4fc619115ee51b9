#pragma once

#include "async/Logging.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace TP {

/// A fixed number of threads that take tasks in the order of their commit.
class TaskPool
{
public:
    /// A count of 0 starts one thread.
    explicit TaskPool(quint16 threadCount)
    {
        for (int i = 0; i < std::max<int>(threadCount, 1); ++i)
            m_workers.emplace_back(&TaskPool::run, this);
    }
    ~TaskPool() { shutdown(); }
    Q_DISABLE_COPY_MOVE(TaskPool)

    /// Queues the call, with copies of \a args. The future of a task that never runs reports a broken
    /// promise.
    template <typename Call, typename... Args>
    auto commit(Call &&call, Args &&...args)
    {
        auto bound = [call = std::forward<Call>(call), ... args = std::forward<Args>(args)]() mutable {
            return std::invoke(call, args...);
        };
        const auto task = std::make_shared<std::packaged_task<decltype(bound())()>>(std::move(bound));
        auto result = task->get_future();
        if (!enqueue([task] { (*task)(); }))
            qCInfo(lcAsync) << "task pool is stoped";
        return result;
    }

    /// Waits for the running tasks and abandons the backlog. Must not be called from a task.
    void shutdown()
    {
        {
            const std::lock_guard lock(m_mutex);
            if (std::exchange(m_stopped, true))
                return;
        }
        m_wakeUp.notify_all();
        for (std::thread &worker : m_workers)
            worker.join();
    }

private:
    using Task = std::function<void()>;

    bool enqueue(Task task)
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopped)
            return false;
        m_tasks.push(std::move(task));
        m_wakeUp.notify_one();
        return true;
    }

    /// Empty when the worker is to end.
    Task nextTask()
    {
        std::unique_lock lock(m_mutex);
        if (m_stopped)
            return {};
        // A worker that was idle still takes the task that it was woken for.
        m_wakeUp.wait(lock, [this] { return m_stopped || !m_tasks.empty(); });
        if (m_tasks.empty())
            return {};
        Task task = std::move(m_tasks.front());
        m_tasks.pop();
        return task;
    }

    void run()
    {
        while (const Task task = nextTask())
            task();
    }

    std::mutex m_mutex;
    std::condition_variable m_wakeUp;
    std::queue<Task> m_tasks;
    bool m_stopped = false;
    std::vector<std::thread> m_workers;
};

} // namespace TP
