#pragma once

#include <mutex>
#include <utility>

namespace IxoChatEngine {

/// A value together with the mutex that guards it.
template <typename T>
class Locked
{
public:
    Locked() = default;
    explicit Locked(T value) : m_value(std::move(value)) {}

    /// Runs \a step on the value under the lock and returns a copy of its result.
    template <typename Step>
    auto with(Step &&step)
    {
        const std::lock_guard lock(m_mutex);
        return step(m_value);
    }

    template <typename Step>
    auto with(Step &&step) const
    {
        const std::lock_guard lock(m_mutex);
        return step(m_value);
    }

    T get() const
    {
        return with([](const T &value) { return value; });
    }

    void set(T value)
    {
        with([&](T &held) { std::swap(held, value); });
    }

private:
    mutable std::mutex m_mutex;
    T m_value{};
};

} // namespace IxoChatEngine
