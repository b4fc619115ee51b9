/*
 * Ties a listener to the life of its receiver by making its owner a child of that object. Handles
 * reach the subscription only through the shared state, whose pointer is cleared when the
 * subscription ends, so a handle may outlive it.
 */
#include "listener/ListenerSubscription.h"

#include <QThread>

namespace IxoChatEngine::listen_detail {

ListenHandleState::ListenHandleState(ListenerSubscription *subscription) : m_subscription(subscription) {}

void ListenHandleState::release()
{
    // The lock keeps the subscription alive: its destructor begins with forget().
    std::unique_lock lock(m_mutex);
    // Clearing the pointer under the lock makes a second call find null and do nothing.
    ListenerSubscription *subscription = std::exchange(m_subscription, nullptr);
    if (!subscription)
        return;
    if (subscription->thread() != QThread::currentThread()) {
        ixo_async::post(subscription, [subscription] { delete subscription; });
        return;
    }
    // The destructor calls forget(), which takes this same mutex, so deleting with it held would
    // deadlock.
    lock.unlock();
    delete subscription;
}

void ListenHandleState::forget()
{
    const std::lock_guard lock(m_mutex);
    m_subscription = nullptr;
}

ListenHandle ListenerSubscription::start(QObject *receiver, const Factory &factory)
{
    auto *subscription = new ListenerSubscription(factory);
    // Taken first, because becomeChildOf() may delete the subscription.
    ListenHandle handle(subscription->m_state);
    // Covers a receiver that ends before its thread has adopted the subscription.
    connect(receiver, &QObject::destroyed, subscription, &ListenerSubscription::detach, Qt::DirectConnection);
    subscription->becomeChildOf(receiver);
    return handle;
}

ListenerSubscription::ListenerSubscription(const Factory &factory)
    : m_listener(factory(m_deliveries, m_token))
{
}

ListenerSubscription::~ListenerSubscription()
{
    detach();
}

void ListenerSubscription::becomeChildOf(const QPointer<QObject> &receiver)
{
    if (!receiver) {
        delete this;
    } else if (receiver->thread() == thread()) {
        setParent(receiver);
    } else {
        // A parent must live in the same thread as its child. The check is repeated after the
        // move, since the receiver may have ended or moved meanwhile.
        moveToThread(receiver->thread());
        ixo_async::post(this, [this, receiver] { becomeChildOf(receiver); });
    }
}

void ListenerSubscription::detach()
{
    // Handles are cut off first, then the expired token turns new messages away, and only after
    // deliveries have ended is the listener dropped.
    m_state->forget();
    m_token.reset();
    m_deliveries.end();
    m_listener.reset();
}

} // namespace IxoChatEngine::listen_detail
