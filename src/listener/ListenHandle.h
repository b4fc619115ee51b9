#pragma once

#include <memory>

class QObject;

namespace IxoChatEngine {

namespace listen_detail {
class ListenHandleState;
}

/// Ends a subscription before its receiver does. Copies share it; dropping a handle ends nothing.
class ListenHandle
{
public:
    ListenHandle() = default;
    explicit ListenHandle(std::shared_ptr<listen_detail::ListenHandleState> state);

    /// On the receiver's thread the subscription ends inside this call, from any other once the receiver's
    /// thread gets to it. Messages that are already queued for the receiver still reach it.
    void unsubscribe() const;

    /// False when listen() refused.
    explicit operator bool() const { return m_state != nullptr; }

private:
    std::shared_ptr<listen_detail::ListenHandleState> m_state;
};

/// Ends every subscription of \a receiver and waits for deliveries in progress, so that none can run into
/// its destructor. Call it on the receiver's thread, or after that has stopped.
void endSubscriptions(QObject *receiver);

} // namespace IxoChatEngine
