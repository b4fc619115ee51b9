#pragma once

#include "listener/ListenHandle.h"
#include "support/LifetimeGuard.h"

#include <QPointer>

#include <functional>
#include <mutex>

namespace IxoChatEngine::listen_detail {

class ListenerSubscription;

/// What a subscription shares with its handles.
class ListenHandleState
{
public:
    explicit ListenHandleState(ListenerSubscription *subscription);

    /// Has the subscription deleted on its own thread; only the first call counts.
    void release();
    void forget();

private:
    std::mutex m_mutex;
    ListenerSubscription *m_subscription;
};

/// Owns one Listener, as a child of the receiver.
class ListenerSubscription : public QObject
{
public:
    /// Makes the listener. It must deliver through the guard, and only while the token exists.
    using Factory = std::function<std::shared_ptr<void>(const LifetimeGuard &, std::weak_ptr<void> token)>;

    static ListenHandle start(QObject *receiver, const Factory &factory);

    ~ListenerSubscription() override;

private:
    explicit ListenerSubscription(const Factory &factory);

    void becomeChildOf(const QPointer<QObject> &receiver);
    void detach();

    const std::shared_ptr<ListenHandleState> m_state = std::make_shared<ListenHandleState>(this);
    LifetimeGuard m_deliveries{this};
    std::shared_ptr<void> m_token = std::make_shared<int>(0);
    std::shared_ptr<void> m_listener;
};

} // namespace IxoChatEngine::listen_detail
