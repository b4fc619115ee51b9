#pragma once

#include "async/Post.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace IxoChatEngine {

/// Makes callbacks that other threads may keep and call at any time, also after their owner has gone.
///
/// The owner calls end() first when it shuts down; from then on the callbacks do nothing.
class LifetimeGuard
{
public:
    explicit LifetimeGuard(QObject *owner);
    ~LifetimeGuard();
    Q_DISABLE_COPY_MOVE(LifetimeGuard)

    /// Disarms every callback and waits for those that are running on other threads.
    void end();

    /// A callback that runs \a call on the thread that invokes it.
    template <typename Call>
    auto guarded(Call call) const
    {
        return [state = m_state, call = std::move(call)](const auto &...args) {
            if (const Visit visit(*state); visit.owner())
                call(args...);
        };
    }

    /// A callback that copies its arguments and runs \a call later on the owner's thread.
    template <typename Call>
    auto posted(Call call) const
    {
        return [state = m_state, call = guarded(std::move(call))](const auto &...args) {
            if (const Visit visit(*state); visit.owner())
                ixo_async::post(visit.owner(), [call, args...] { call(args...); });
        };
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable idle;
        QObject *owner = nullptr;
        std::vector<std::thread::id> visitors;
    };

    /// Keeps end() waiting without holding the mutex, so that callbacks may nest and overlap.
    class Visit
    {
    public:
        explicit Visit(State &state);
        ~Visit();
        Q_DISABLE_COPY_MOVE(Visit)

        QObject *owner() const { return m_owner; }

    private:
        State &m_state;
        QObject *m_owner;
    };

    const std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace IxoChatEngine
