#pragma once

#include "platform/serverproxy/Callbackers.h"
#include "platform/serverproxy/IRequest.h"

#include <condition_variable>
#include <deque>
#include <shared_mutex>
#include <thread>

namespace ServerProxy {

/// Carries requests to the server. What the server says comes back through Connection::deliver().
class IXO_PLATFORM_EXPORT Transport
{
public:
    virtual ~Transport();

    /// Called on the sender's thread, so from several at once.
    virtual void send(const std::shared_ptr<const IRequest> &request) = 0;
};

/// The process's link to the server. Arrived messages reach their listeners from its own thread, one at a
/// time and in order.
class IXO_PLATFORM_EXPORT Connection
{
public:
    static Connection &instance();

    /// Waits for the sends that are using the old transport. Without a transport, requests are lost.
    void setTransport(Transport *transport);

    void send(const std::shared_ptr<const IRequest> &request);

    /// Queues an arrived message. Any thread.
    template <typename T>
    void deliver(T message)
    {
        enqueue([this, message = std::move(message)]() mutable { dispatch(std::move(message)); });
    }

    /// Returns once everything delivered so far has been handed to the listeners. Not for listeners.
    void flush();

private:
    Connection();
    ~Connection();

    /// A class without a code is dispatched here through the listener support's registry operation, as a
    /// client's proxy built with it does: whoever delivers one includes IxoChatEngine/CallbackRegistry.h.
    template <typename T>
    void dispatch(T message)
    {
        if constexpr (HasMessageCode<T>) {
            if (const auto created = std::static_pointer_cast<T>(create(T::messageCode))) {
                *created = std::move(message);
                created->invoke();
            }
        } else {
            Callbackers::dispatch(std::make_shared<T>(std::move(message)));
        }
    }

    /// Null when no listener has entered a creator for \a code. Reads the creator map without a lock, on
    /// every arrival: listeners write each entry once, while their library loads.
    std::shared_ptr<MessageProcessor> create(quint32 code);

    void enqueue(std::function<void()> arrival);
    std::deque<std::function<void()>> takeArrivals();

    std::shared_mutex m_transportMutex;
    Transport *m_transport = nullptr;

    std::mutex m_arrivalsMutex;
    std::condition_variable m_arrived;
    std::deque<std::function<void()>> m_arrivals;
    bool m_stopping = false;
    std::thread m_dispatcher;
};

} // namespace ServerProxy
