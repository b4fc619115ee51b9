#pragma once

#include "IxoChatEngine/ChatListDataWorker.h"
#include "async/Post.h"
#include "support/Locked.h"

#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace IxoChatEngine {

/// Keeps every call of the list worker's slots on the worker's own thread, as its list has no lock.
///
/// A slot that must be queued asks first whether it was called from another thread. If so, the call is
/// carried over, and the slot is named in one warning while the worker lives, however often it is called: one
/// for each call would flood the log of a host that calls it in a loop, and one in all would hide the next
/// slot that the host misuses.
class OwnThread
{
public:
    explicit OwnThread(ChatListDataWorker &worker) : m_worker(worker) {}

    /// Runs \a slot now on the worker's thread, and queues it from any other.
    template <typename... Params, typename... Args>
    void call(void (ChatListDataWorker::*slot)(Params...), const Args &...args)
    {
        if (isCurrent())
            (m_worker.*slot)(args...);
        else
            post(slot, args...);
    }

    /// False on the worker's thread: the slot \a name goes on. From any other it queues \a slot there with
    /// copies of \a args, warns, and returns true.
    template <typename... Params, typename... Args>
    bool carriedOver(const char *name, void (ChatListDataWorker::*slot)(Params...), const Args &...args)
    {
        if (isCurrent())
            return false;
        post(slot, args...);
        warnOnce(name);
        return true;
    }

    /// Empty on the worker's thread: the slot \a name goes on. From any other it warns and waits for what
    /// \a slot answers there, or gives \a fallback when nothing can answer: the worker's thread runs no event
    /// loop, or the call is dropped with the worker at shut-down.
    template <typename Result, typename... Params, typename... Args>
    std::optional<Result> answeredThere(const char *name, Result (ChatListDataWorker::*slot)(Params...),
                                        Result fallback, const Args &...args)
    {
        if (isCurrent())
            return {};
        // A thread without an event dispatcher never serves a queued call; one that has it serves it once its
        // loop runs, even if that loop has not started yet. Should the loop end first, the call is dropped
        // with the worker, and then answers.
        if (const QThread *thread = m_worker.thread(); !thread || !thread->eventDispatcher()) {
            warnOnce(name);
            return fallback;
        }

        const auto answer = std::make_shared<Answer<Result>>(std::move(fallback));
        ixo_async::post(&m_worker,
                        [worker = &m_worker, slot, args..., reply = std::make_shared<Reply<Result>>(answer)] {
                            reply->answer->give((worker->*slot)(args...));
                        });
        warnOnce(name);
        return answer->wait();
    }

private:
    /// The first answer given counts.
    template <typename Result>
    class Answer
    {
    public:
        explicit Answer(Result fallback) : m_fallback(std::move(fallback)) {}

        void give(Result result)
        {
            {
                const std::lock_guard lock(m_mutex);
                if (m_result)
                    return;
                m_result = std::move(result);
            }
            m_given.notify_all();
        }
        void giveFallback() { give(m_fallback); }

        Result wait()
        {
            std::unique_lock lock(m_mutex);
            m_given.wait(lock, [this] { return m_result.has_value(); });
            return *m_result;
        }

    private:
        const Result m_fallback;
        std::mutex m_mutex;
        std::condition_variable m_given;
        std::optional<Result> m_result;
    };

    /// Held by the queued call alone, so that a call which Qt drops unrun still answers.
    template <typename Result>
    struct Reply
    {
        explicit Reply(std::shared_ptr<Answer<Result>> given) : answer(std::move(given)) {}
        ~Reply() { answer->giveFallback(); }
        Q_DISABLE_COPY_MOVE(Reply)

        const std::shared_ptr<Answer<Result>> answer;
    };

    bool isCurrent() const { return m_worker.thread() == QThread::currentThread(); }
    /// Warns on the first call for \a name from another thread. Called after the call is queued, where it is,
    /// so that whoever reads the warning may count on the call being on its way.
    void warnOnce(const char *name);

    template <typename Slot, typename... Args>
    void post(Slot slot, const Args &...args)
    {
        ixo_async::post(&m_worker, [worker = &m_worker, slot, args...] { (worker->*slot)(args...); });
    }

    ChatListDataWorker &m_worker;
    Locked<std::set<std::string>> m_warned;
};

} // namespace IxoChatEngine
