#include "listener/ListenHandle.h"

#include "listener/ListenerSubscription.h"

namespace IxoChatEngine {

ListenHandle::ListenHandle(std::shared_ptr<listen_detail::ListenHandleState> state)
    : m_state(std::move(state))
{
}

void ListenHandle::unsubscribe() const
{
    // A copy: this handle may belong to the callback that ends with the subscription.
    if (const auto state = m_state)
        state->release();
}

void endSubscriptions(QObject *receiver)
{
    // Over a copy: each deletion takes a child out of the list.
    for (QObject *child : QObjectList(receiver->children()))
        delete dynamic_cast<listen_detail::ListenerSubscription *>(child);
}

} // namespace IxoChatEngine
