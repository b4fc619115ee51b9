#pragma once

// The listener support's half of the server proxy's callback registry: its entries and its three operations,
// over the storage that the proxy keeps. The engine is built with this header, and so is a server proxy that
// dispatches a class without a code (JointClass) itself: such a class has no creator of the engine's, so
// only the proxy can hand it to the entries, which are the engine's.

#include "platform/serverproxy/Callbackers.h"

#include <typeinfo>

/// One listener's entry: it refers to the listener's callback and lives no longer than it.
template <typename T>
class Callbackers::CallbackerWrapper : public Callbackers::CallbackerWrapperBase
{
public:
    /// An empty \a filter passes everything.
    CallbackerWrapper(std::shared_ptr<std::function<void(std::shared_ptr<T>)>> callback,
                      std::function<std::shared_ptr<ListenAble>(std::shared_ptr<T>)> filter)
        : m_callback(callback),
          m_filter(filter ? std::move(filter) : passThrough)
    {
    }

    bool expired() const { return m_callback.expired(); }

    /// Holds the callback until it returns, so that the listener may end meanwhile.
    void invoke(std::shared_ptr<T> message) const
    {
        const auto callback = m_callback.lock();
        if (!callback)
            return;
        const auto passed = std::static_pointer_cast<T>(m_filter(std::move(message)));
        if (passed && *callback)
            (*callback)(passed);
    }

private:
    static std::shared_ptr<ListenAble> passThrough(std::shared_ptr<T> message) { return message; }

    std::weak_ptr<std::function<void(std::shared_ptr<T>)>> m_callback;
    std::function<std::shared_ptr<ListenAble>(std::shared_ptr<T>)> m_filter;
};

// Every module forms the key from the type's run-time name, so that the proxy's own dispatch finds the
// entries that the engine adds.

template <typename T>
void Callbackers::add(std::shared_ptr<std::function<void(std::shared_ptr<T>)>> callback,
                      std::function<std::shared_ptr<ListenAble>(std::shared_ptr<T>)> filter)
{
    const std::lock_guard lock(s_callbackersMutex());
    s_callbackers()[typeid(T).name()].push_back(
        std::make_shared<CallbackerWrapper<T>>(std::move(callback), std::move(filter)));
}

template <typename T>
void Callbackers::purgeExpired()
{
    const std::lock_guard lock(s_callbackersMutex());
    s_callbackers()[typeid(T).name()].remove_if(
        [](const auto &entry) { return static_cast<const CallbackerWrapper<T> &>(*entry).expired(); });
}

/// Offers \a message to the entries of T, oldest first, on a copy of the list taken under the lock: filters
/// and callbacks run without it, so they may add and purge, and an entry added meanwhile waits for the next.
template <typename T>
void Callbackers::dispatch(std::shared_ptr<T> message)
{
    std::unique_lock lock(s_callbackersMutex());
    const auto entries = s_callbackers()[typeid(T).name()];
    lock.unlock();
    for (const auto &entry : entries)
        static_cast<const CallbackerWrapper<T> &>(*entry).invoke(message);
}
