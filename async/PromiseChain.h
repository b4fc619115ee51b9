#pragma once

#include "async/PromiseData.h"

namespace ixo_promise {

/// A promise with chained callbacks. They always run from the event loop of the thread that began the chain,
/// never inside the call that attaches or settles. A chain lives without its handles.
template <typename T>
class Promise
{
public:
    using Resolve = std::conditional_t<std::is_void_v<T>, std::function<void()>,
                                       std::function<void(decltype(Private::Outcome<T>::value))>>;
    using Reject = std::function<void(const PromiseError &)>;

    /// The start of a chain: fulfilled already.
    Promise() requires std::is_void_v<T> { m_data->settle({}); }

    /// Calls \a executor with a Resolve and a Reject, which it may keep and call from any thread.
    template <typename Executor>
    requires std::is_invocable_v<Executor &, Resolve, Reject>
    explicit Promise(Executor executor)
    {
        executor(Resolve([self = *this](auto... value) { self.resolve(std::move(value)...); }),
                 Reject([self = *this](const PromiseError &error) { self.reject(error); }));
    }

    /// Calls \a callback with the value; a rejection skips it. It returns nothing, or a promise to wait for.
    template <typename Callback>
    auto then(Callback callback) const
    {
        using Returned = decltype(callWithValue(callback, Outcome()));
        using Next = std::conditional_t<std::is_void_v<Returned>, Promise<void>, Returned>;

        return step<Next>([callback = std::move(callback)](const Outcome &outcome, const Next &next) mutable {
            if (outcome.error) {
                next.reject(*outcome.error);
            } else if constexpr (std::is_void_v<Returned>) {
                callWithValue(callback, outcome);
                next.resolve();
            } else {
                next.follow(callWithValue(callback, outcome));
            }
        });
    }

    /// Calls \a handler with the error of a rejection, which then travels on.
    Promise<void> fail(std::function<void(const PromiseError &)> handler) const
    {
        return observe([handler = std::move(handler)](const Outcome &outcome) {
            if (outcome.error)
                handler(*outcome.error);
        });
    }

    /// Calls \a callback whatever the outcome, which then travels on.
    Promise<void> finally(std::function<void()> callback) const
    {
        return observe([callback = std::move(callback)](const Outcome &) { callback(); });
    }

private:
    template <typename>
    friend class Promise;
    using Outcome = Private::Outcome<T>;

    explicit Promise(std::shared_ptr<Private::ThreadAnchor> anchor) : m_anchor(std::move(anchor)) {}

    template <typename... Value>
    void resolve(Value... value) const
    {
        m_data->settle(Outcome{std::move(value)...});
    }

    void reject(const PromiseError &error) const { m_data->settle({.error = error}); }

    void follow(const Promise &leader) const
    {
        leader.m_data->addContinuation(m_anchor,
                                       [data = m_data](const Outcome &outcome) { data->settle(outcome); });
    }

    template <typename Callback>
    static auto callWithValue(Callback &callback, [[maybe_unused]] const Outcome &outcome)
    {
        if constexpr (std::is_void_v<T>)
            return callback();
        else
            return callback(outcome.value);
    }

    template <typename Next, typename Body>
    Next step(Body body) const
    {
        Next next(m_anchor);
        m_data->addContinuation(m_anchor, [next, body = std::move(body)](const Outcome &outcome) mutable {
            try {
                body(outcome, next);
            } catch (const PromiseError &error) {
                next.reject(error);
            }
        });
        return next;
    }

    Promise<void> observe(std::function<void(const Outcome &)> observer) const
    {
        return step<Promise<void>>(
            [observer = std::move(observer)](const Outcome &outcome, const auto &next) {
                observer(outcome);
                next.m_data->settle({.error = outcome.error});
            });
    }

    std::shared_ptr<Private::ThreadAnchor> m_anchor = std::make_shared<Private::ThreadAnchor>();
    std::shared_ptr<Private::PromiseData<T>> m_data = std::make_shared<Private::PromiseData<T>>();
};

} // namespace ixo_promise
