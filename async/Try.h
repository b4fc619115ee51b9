#pragma once

#include <exception>
#include <type_traits>
#include <utility>
#include <variant>

namespace ixo_async {

/// One outcome: nothing yet, an exception or a value.
template <typename T>
class Try
{
public:
    /// Thrown when the value of an empty Try is read. That is a bug, so no continuation captures it.
    struct UninitializedTry
    {
    };

    Try() = default;
    explicit Try(std::exception_ptr error) : m_outcome(std::in_place_index<Error>, std::move(error)) {}
    explicit Try(const T &value) : m_outcome(std::in_place_index<Value>, value) {}
    explicit Try(T &&value) : m_outcome(std::in_place_index<Value>, std::move(value)) {}

    bool hasValue() const { return m_outcome.index() == Value; }
    bool hasException() const { return m_outcome.index() == Error; }

    void throwIfFailed() const
    {
        if (hasException())
            std::rethrow_exception(std::get<Error>(m_outcome));
        if (!hasValue())
            throw UninitializedTry();
    }

    const T &value() const &
    {
        throwIfFailed();
        return std::get<Value>(m_outcome);
    }

    T &value() &
    {
        throwIfFailed();
        return std::get<Value>(m_outcome);
    }

    T &&value() && { return std::move(value()); }

private:
    enum Alternative : std::size_t {
        Nothing,
        Error,
        Value
    };

    std::variant<std::monostate, std::exception_ptr, T> m_outcome;
};

/// A success or an exception.
template <>
class Try<void>
{
public:
    Try() = default;
    explicit Try(std::exception_ptr error) : m_error(std::move(error)) {}

    bool hasValue() const { return !m_error; }
    bool hasException() const { return bool(m_error); }

    void throwIfFailed() const
    {
        if (m_error)
            std::rethrow_exception(m_error);
    }

private:
    std::exception_ptr m_error;
};

namespace internal {

template <typename F, typename T>
decltype(auto) callWith(F &f, Try<T> &&outcome)
{
    if constexpr (std::is_void_v<T>) {
        if constexpr (std::is_invocable_v<F &>)
            return f();
        else
            return f(std::move(outcome));
    } else if constexpr (std::is_invocable_v<F &, T &&>) {
        return f(std::move(outcome).value());
    } else {
        return f(std::move(outcome));
    }
}

template <typename F, typename T>
using ResultOf = std::decay_t<decltype(callWith(std::declval<F &>(), std::declval<Try<T>>()))>;

} // namespace internal

/// Runs \a f on \a outcome and captures what it returns, or the std::exception that it throws.
///
/// An \a f that takes the value is skipped after a failure. One that takes the whole Try always runs, and so
/// does one without arguments.
template <typename F, typename T>
auto makeTryWith(F &f, Try<T> &&outcome)
{
    using R = internal::ResultOf<F, T>;
    try {
        if constexpr (std::is_void_v<R>) {
            internal::callWith(f, std::move(outcome));
            return Try<R>();
        } else {
            return Try<R>(internal::callWith(f, std::move(outcome)));
        }
    } catch (const std::exception &) {
        return Try<R>(std::current_exception());
    }
}

} // namespace ixo_async
