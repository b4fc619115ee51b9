#pragma once

#include "async/Mailbox.h"

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace ixo_promise {

/// Why a promise was rejected. A callback may throw one to reject its step.
struct PromiseError
{
    PromiseError() = default;
    explicit PromiseError(QString text) : message(std::move(text)) {}

    QString message;
    bool flag = false;
};

namespace Private {

/// Runs \a call later from the event loop of \a target's thread. A call that Qt discards never runs.
template <typename Call>
void runInObjectThread(const ixo_async::Mailbox &target, Call &&call)
{
    target.post(std::forward<Call>(call));
}

/// The object, on the thread that builds a chain, to which the chain's callbacks are posted.
class ThreadAnchor
{
public:
    ThreadAnchor() = default;
    ~ThreadAnchor()
    {
        if (m_owned)
            m_mailbox.dispatch([object = m_owned] { object->deleteLater(); });
    }
    Q_DISABLE_COPY_MOVE(ThreadAnchor)

    const ixo_async::Mailbox &mailbox() const { return m_mailbox; }

private:
    static QObject *makeObjectForOtherThread()
    {
        QThread *thread = QThread::currentThread();
        if (QCoreApplication::instance() && QCoreApplication::instance()->thread() == thread)
            return nullptr;
        // Ending with its thread, the object takes the calls that can no longer run along.
        auto *object = new QObject;
        QObject::connect(thread, &QThread::finished, object, &QObject::deleteLater, Qt::DirectConnection);
        return object;
    }

    QObject *const m_owned = makeObjectForOtherThread();
    const ixo_async::Mailbox m_mailbox{m_owned ? m_owned : QCoreApplication::instance()};
};

template <typename T>
struct Outcome
{
    std::conditional_t<std::is_void_v<T>, std::monostate, T> value{};
    std::optional<PromiseError> error = std::nullopt;
};

/// What the handles of one promise share.
template <typename T>
class PromiseData
{
public:
    using Continuation = std::function<void(const Outcome<T> &)>;

    void addContinuation(std::shared_ptr<ThreadAnchor> anchor, Continuation call)
    {
        const std::lock_guard lock(m_mutex);
        m_continuations.push_back({std::move(anchor), std::move(call)});
        if (m_outcome)
            notify();
    }

    /// Settling again changes the outcome only for continuations that are added afterwards.
    void settle(Outcome<T> outcome)
    {
        const std::lock_guard lock(m_mutex);
        m_outcome = std::move(outcome);
        notify();
    }

private:
    struct Entry
    {
        std::shared_ptr<ThreadAnchor> anchor;
        Continuation call;
    };

    /// Only posts, and does so under the lock to keep the order of registration.
    void notify()
    {
        for (const Entry &entry : std::exchange(m_continuations, {}))
            runInObjectThread(entry.anchor->mailbox(),
                              [entry, outcome = *m_outcome] { entry.call(outcome); });
    }

    std::mutex m_mutex;
    std::optional<Outcome<T>> m_outcome;
    std::vector<Entry> m_continuations;
};

} // namespace Private
} // namespace ixo_promise
