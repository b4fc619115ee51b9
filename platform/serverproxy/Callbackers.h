#pragma once

#include "platform/serverproxy/MessageProcessor.h"

#include <list>
#include <string>
#include <typeinfo>

/// The process-wide registry of who waits for which message class. Filters and callbacks run without its
/// lock, so they may add and purge.
class IXO_PLATFORM_EXPORT Callbackers
{
public:
    template <typename T>
    using Callback = std::function<void(std::shared_ptr<T>)>;

    /// Returns the message to deliver, which must be a T, or null to drop it.
    template <typename T>
    using Filter = std::function<std::shared_ptr<ListenAble>(std::shared_ptr<T>)>;

    /// The entry lives as long as the caller keeps \a callback. An empty \a filter passes everything.
    template <typename T>
    static void add(std::shared_ptr<Callback<T>> callback, Filter<T> filter)
    {
        append(typeid(T), std::make_shared<CallbackerWrapper<T>>(std::move(callback), std::move(filter)));
    }

    template <typename T>
    static void purgeExpired()
    {
        purgeExpired(typeid(T));
    }

    /// Offers \a message to the entries of T, oldest first.
    template <typename T>
    static void dispatch(const std::shared_ptr<T> &message)
    {
        for (const auto &entry : entriesOf(typeid(T)))
            static_cast<const CallbackerWrapper<T> &>(*entry).invoke(message);
    }

private:
    class CallbackerWrapperBase
    {
    public:
        virtual ~CallbackerWrapperBase() = default;
        virtual bool expired() const = 0;
    };

    template <typename T>
    class CallbackerWrapper : public CallbackerWrapperBase
    {
    public:
        CallbackerWrapper(std::shared_ptr<Callback<T>> callback, Filter<T> filter)
            : m_callback(callback),
              m_filter(std::move(filter))
        {
        }

        bool expired() const override { return m_callback.expired(); }

        void invoke(const std::shared_ptr<T> &message) const
        {
            const auto callback = m_callback.lock();
            if (!callback)
                return;
            const auto passed = m_filter ? std::static_pointer_cast<T>(m_filter(message)) : message;
            if (passed && *callback)
                (*callback)(passed);
        }

    private:
        std::weak_ptr<Callback<T>> m_callback;
        Filter<T> m_filter;
    };

    using Entries = std::list<std::shared_ptr<CallbackerWrapperBase>>;

    static void append(const std::type_info &type, std::shared_ptr<CallbackerWrapperBase> entry);
    static void purgeExpired(const std::type_info &type);
    static Entries entriesOf(const std::type_info &type);

    /// Keyed by the type's name, which is the same in every module.
    static std::map<std::string, Entries> &s_callbackers();
    static std::mutex &s_callbackersMutex();
};
