#pragma once

#include "async/FutureState.h"
#include "async/Mailbox.h"

#include <QPointer>

#include <chrono>

namespace ixo_async {

template <typename T>
class Promise;

/// Receives one outcome and hands it to one continuation. Call then() at most once, on a valid future.
template <typename T>
class Future
{
public:
    /// A future without a state: its producer says that there is nothing to wait for.
    Future() = default;

    bool valid() const { return bool(m_state); }

    /// Runs \a f on the thread that settles this future, or inside this call when it is settled already.
    /// makeTryWith() tells which forms \a f may take. Throws std::runtime_error after a time-out.
    template <typename F>
    auto then(F f)
    {
        return derive<F>([&f](auto next) {
            return [f = std::move(f), next](Try<T> &&outcome) mutable {
                next.setTry(makeTryWith(f, std::move(outcome)));
            };
        });
    }

    /// Runs \a f on \a context's thread: at once when the outcome is there on that thread, otherwise from its
    /// event loop. When \a context has gone, \a f never runs and the returned future stays pending.
    template <typename F>
    auto then(const QPointer<QObject> &context, F f)
    {
        return derive<F>([&](auto next) {
            const auto mailbox = std::make_shared<Mailbox>(context.data());
            return [mailbox, context, f = std::move(f), next](Try<T> &&outcome) mutable {
                mailbox->dispatch([context, f = std::move(f), next, outcome = std::move(outcome)]() mutable {
                    if (context)
                        next.setTry(makeTryWith(f, std::move(outcome)));
                });
            };
        });
    }

private:
    friend class Promise<T>;
    template <typename U>
    friend void onTimeout(const Future<U> &, std::chrono::milliseconds, std::function<void()>,
                          const QPointer<QObject> &);

    explicit Future(std::shared_ptr<internal::State<T>> state) : m_state(std::move(state)) {}

    template <typename F, typename MakeContinuation>
    Future<internal::ResultOf<F, T>> derive(MakeContinuation makeContinuation)
    {
        Promise<internal::ResultOf<F, T>> next;
        m_state->continueWith(makeContinuation(next), *next.m_state);
        return next.getFuture();
    }

    std::shared_ptr<internal::State<T>> m_state;
};

/// Produces one outcome, from any thread; later ones are ignored. Copies share it. A promise that is dropped
/// unsettled leaves its future pending.
template <typename T>
class Promise
{
public:
    /// Throws std::runtime_error on the second call.
    Future<T> getFuture() const
    {
        m_state->markRetrieved();
        return Future<T>(m_state);
    }

    void setTry(Try<T> &&outcome) const { m_state->settle(std::move(outcome)); }

    void setValue() const requires std::is_void_v<T> { setTry(Try<T>()); }

    template <typename Value = T>
    void setValue(Value &&value) const
    {
        T converted = std::forward<Value>(value);
        setTry(Try<T>(std::move(converted)));
    }

private:
    template <typename>
    friend class Future;

    std::shared_ptr<internal::State<T>> m_state = std::make_shared<internal::State<T>>();
};

/// A future that has its value already.
template <typename T = void, typename... Value>
Future<T> makeReadyFuture(Value &&...value)
{
    const Promise<T> promise;
    promise.setValue(std::forward<Value>(value)...);
    return promise.getFuture();
}

} // namespace ixo_async
