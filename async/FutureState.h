#pragma once

#include "async/Try.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace ixo_async::internal {

/// What a promise and its future share. No callback runs under its lock.
template <typename T>
class State : public std::enable_shared_from_this<State<T>>
{
public:
    using Continuation = std::function<void(Try<T> &&)>;
    using TimeoutHandler = std::function<void(std::function<void()> &&)>;

    void markRetrieved()
    {
        if (m_retrieved.exchange(true))
            throw std::runtime_error("Future already retrieved");
    }

    void settle(Try<T> &&outcome)
    {
        std::unique_lock lock(m_mutex);
        // A derived state whose time-out came too late for its upstream must still pass the outcome on.
        const bool stillExpected = m_status == Status::Timeout && m_timeoutHandler;
        if (m_status != Status::Pending && !stillExpected)
            return;

        m_status = Status::Done;
        if (!m_continuation) {
            m_result = std::move(outcome);
            return;
        }
        const Continuation continuation = std::exchange(m_continuation, nullptr);
        lock.unlock();
        continuation(std::move(outcome));
    }

    /// Runs \a continuation now or when the outcome arrives. It settles \a derived, which nobody else sees
    /// yet.
    template <typename R>
    void continueWith(Continuation continuation, State<R> &derived)
    {
        std::unique_lock lock(m_mutex);
        if (m_status == Status::Timeout)
            throw std::runtime_error("Wrong state : Timeout");

        if (m_status == Status::Pending) {
            derived.m_timeoutHandler = [weak = this->weak_from_this()](std::function<void()> &&callback) {
                if (const auto upstream = weak.lock())
                    upstream->timeOut(std::move(callback));
            };
            m_continuation.swap(continuation);
            return;
        }
        Try<T> outcome = std::move(m_result);
        lock.unlock();
        continuation(std::move(outcome));
    }

    /// Gives up this state and those before it. \a callback runs only if the chain's head was still pending.
    void timeOut(std::function<void()> &&callback)
    {
        {
            const std::lock_guard lock(m_mutex);
            if (m_status != Status::Pending)
                return;
            m_status = Status::Timeout;
        }
        if (m_timeoutHandler)
            m_timeoutHandler(std::move(callback));
        else
            callback();
    }

private:
    template <typename>
    friend class State;

    enum class Status {
        Pending,
        Timeout,
        Done
    };

    std::mutex m_mutex;
    Try<T> m_result;
    Continuation m_continuation;
    Status m_status = Status::Pending;
    TimeoutHandler m_timeoutHandler;
    std::atomic_bool m_retrieved = false;
};

} // namespace ixo_async::internal
