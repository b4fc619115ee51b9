#pragma once

#include "listener/Listener.h"
#include "listener/ListenerSubscription.h"

#include <type_traits>

namespace IxoChatEngine {

namespace listen_detail {

/// Whether \a receiver's thread runs an event loop. If not, logs the fallback for \a messageType.
bool canQueueTo(const QObject *receiver, const std::type_info &messageType);

template <typename T>
void invokeOnReceiver(const QPointer<QObject> &receiver, const MessageCallback<T> &callback,
                      const std::shared_ptr<T> &message)
{
    QObject *object = receiver.data();
    if (!object || !callback)
        return;
    if (canQueueTo(object, typeid(T)))
        ixo_async::post(object, [callback, message] { callback(message); });
    else
        callback(message);
}

/// \a createListener is given the callback that forwards to the receiver, and the subscription's token.
template <typename T, typename Create>
ListenHandle subscribe(const QPointer<QObject> &receiver, const MessageCallback<T> &callback,
                       const Create &createListener)
{
    if (!receiver || !callback)
        return {};
    const auto forwardToReceiver = [receiver, callback](const std::shared_ptr<T> &message) {
        invokeOnReceiver<T>(receiver, callback, message);
    };
    return ListenerSubscription::start(receiver, [&](const LifetimeGuard &guard, std::weak_ptr<void> token) {
        return createListener(guard.guarded(forwardToReceiver), std::move(token));
    });
}

} // namespace listen_detail

/// Calls \a callback on \a receiver's thread with every server message of class T that \a filter passes,
/// until the receiver ends or the handle unsubscribes. The filter runs on the proxy's thread; so does the
/// callback, after a warning, while the receiver's thread runs no event loop.
template <typename T>
ListenHandle listen(const QPointer<QObject> &receiver, MessageCallback<T> callback,
                    MessageFilter<T> filter = {})
{
    return listen_detail::subscribe<T>(
        receiver, callback, [&](MessageCallback<T> forward, std::weak_ptr<void> token) {
            return std::make_shared<Listener<T>>(std::move(forward), filter, std::move(token));
        });
}

/// The same for a member function of the receiver.
template <typename T, typename Receiver, typename Slot>
requires std::is_member_function_pointer_v<Slot> ListenHandle listen(Receiver *receiver, Slot slot)
{
    if (!slot)
        return {};
    return listen<T>(QPointer<QObject>(receiver),
                     [receiver, slot](std::shared_ptr<T> message) { (receiver->*slot)(std::move(message)); });
}

} // namespace IxoChatEngine
