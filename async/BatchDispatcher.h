#pragma once

#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

/// Hands queued items to one handler on a thread of its own, a few at a time and with a pause after each
/// batch, so that a burst doesn't flood the interface.
template <typename T>
class BatchDispatcher
{
public:
    using Handler = std::function<void(const std::vector<T> &)>;

    static constexpr std::size_t maxBatchSize = 5;
    static constexpr std::chrono::milliseconds defaultPause{100};

    explicit BatchDispatcher(std::chrono::milliseconds pause = defaultPause) : m_pause(pause) {}
    ~BatchDispatcher() { stop(); }
    Q_DISABLE_COPY_MOVE(BatchDispatcher)

    /// Only the first handler is taken; items wait for it. It may push, but must not call stop().
    bool setHandler(Handler handler)
    {
        const std::lock_guard lock(m_mutex);
        if (m_handler)
            return false;
        m_handler = std::move(handler);
        m_wakeUp.notify_one();
        return true;
    }

    /// False after stop().
    bool pushBack(const T &item)
    {
        return push([&] { m_pending.push_back(item); });
    }

    /// Overtakes everything that is queued. False after stop().
    bool pushFront(const T &item)
    {
        return push([&] { m_pending.push_front(item); });
    }

    /// Waits for the batch in hand and abandons the backlog.
    void stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            if (std::exchange(m_stopped, true))
                return;
        }
        m_wakeUp.notify_all();
        m_worker.join();
    }

private:
    template <typename Insert>
    bool push(Insert insert)
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopped)
            return false;
        insert();
        m_wakeUp.notify_one();
        return true;
    }

    bool hasWork() const { return m_handler && !m_pending.empty(); }

    std::vector<T> takeBatch()
    {
        std::vector<T> batch;
        for (; batch.size() < maxBatchSize && !m_pending.empty(); m_pending.pop_front())
            batch.push_back(std::move(m_pending.front()));
        return batch;
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        while (!m_stopped) {
            m_wakeUp.wait(lock, [this] { return m_stopped || hasWork(); });
            if (!hasWork())
                return;

            std::vector<T> batch = takeBatch();
            lock.unlock();
            m_handler(batch); // Never replaced once set, so it needs no lock.
            batch.clear();
            lock.lock();
            m_wakeUp.wait_for(lock, m_pause, [this] { return m_stopped; });
        }
    }

    const std::chrono::milliseconds m_pause;
    std::mutex m_mutex;
    std::condition_variable m_wakeUp;
    std::deque<T> m_pending;
    Handler m_handler;
    bool m_stopped = false;
    // Last, so that the thread finds every other member built.
    std::thread m_worker{&BatchDispatcher::run, this};
};
