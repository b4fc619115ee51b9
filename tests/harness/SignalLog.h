/*
 * Stores a copy of each emission's arguments in a state guarded by a mutex. The connection has no
 * context object, so the lambda runs on the emitting thread, while the test reads or waits on its
 * own.
 */
#pragma once

#include "harness/Wait.h"

#include <QObject>

#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

namespace Testing {

/// Records a signal's arguments as they are emitted, on whatever thread.
///
///     SignalLog sent(engine, &ChatEngine::msgSendSuccess);
///     ASSERT_TRUE(sent.waitFor(1));
///     auto [msg, localId] = sent.last();
template <typename... Args>
class SignalLog
{
public:
    using Emission = std::tuple<std::decay_t<Args>...>;

    template <typename Sender, typename Owner>
    SignalLog(Sender *sender, void (Owner::*signal)(Args...))
        : m_connection(QObject::connect(sender, signal, [state = m_state](Args... args) {
              const std::lock_guard lock(state->mutex);
              state->emissions.emplace_back(args...);
          }))
    {
    }
    ~SignalLog() { QObject::disconnect(m_connection); }
    Q_DISABLE_COPY_MOVE(SignalLog)

    std::vector<Emission> all() const
    {
        const std::lock_guard lock(m_state->mutex);
        return m_state->emissions;
    }

    int count() const
    {
        const std::lock_guard lock(m_state->mutex);
        return int(m_state->emissions.size());
    }

    // Counting starts again from zero: after two emissions and a clear(), waitFor(1) needs a
    // third.
    void clear()
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->emissions.clear();
    }

    Emission at(int index) const { return all().at(index); }
    // With no emission yet this asks for index -1, and the vector's at() throws std::out_of_range.
    Emission last() const { return at(count() - 1); }

    /// Waits until there are at least \a total emissions.
    [[nodiscard]] bool waitFor(int total = 1) const
    {
        return waitUntil([&] { return count() >= total; });
    }

private:
    struct State
    {
        std::mutex mutex;
        std::vector<Emission> emissions;
    };

    // Must stay declared before m_connection, whose initialiser copies it into the lambda. That
    // copy keeps the state alive for an emission still running while the log is destroyed.
    const std::shared_ptr<State> m_state = std::make_shared<State>();
    const QMetaObject::Connection m_connection;
};

} // namespace Testing
