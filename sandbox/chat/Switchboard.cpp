#include "sandbox/chat/Switchboard.h"

#include <algorithm>
#include <utility>

namespace Sandbox {

Switchboard::Switchboard()
{
    ServerProxy::Connection::instance().setTransport(this);
}

Switchboard::~Switchboard()
{
    unplug();
    flush();
}

void Switchboard::setRecording(bool recording)
{
    const std::lock_guard lock(m_mutex);
    m_recording = recording;
}

void Switchboard::restore()
{
    {
        const std::lock_guard lock(m_mutex);
        m_orders.clear();
        m_linger = {};
    }
    answerHeld();
}

void Switchboard::answerHeld()
{
    std::unique_lock lock(m_mutex);
    const auto held = std::exchange(m_held, {});
    lock.unlock();
    for (const RequestPtr &request : held)
        answer(*request);
}

quint32 Switchboard::resultFor(const IRequest &request) const
{
    const std::lock_guard lock(m_mutex);
    return orderFor(request).code;
}

void Switchboard::flush()
{
    ServerProxy::Connection::instance().flush();
}

void Switchboard::unplug()
{
    ServerProxy::Connection::instance().setTransport(nullptr);
}

void Switchboard::send(const RequestPtr &request)
{
    std::unique_lock lock(m_mutex);
    if (m_recording)
        m_recorded.push_back(request);
    const Reaction reaction = orderFor(*request).reaction;
    if (reaction == Reaction::Hold)
        m_held.push_back(request);
    const auto linger = m_linger;
    lock.unlock();
    if (reaction == Reaction::Answer)
        answer(*request);
    if (linger)
        linger(*request);
}

void Switchboard::setLinger(std::function<void(const IRequest &)> linger)
{
    const std::lock_guard lock(m_mutex);
    m_linger = std::move(linger);
}

void Switchboard::answer(const IRequest &request) const
{
    std::unique_lock lock(m_mutex);
    const auto found = m_handlers.find(typeid(request));
    if (found == m_handlers.end())
        return;
    const auto handler = found->second;
    lock.unlock();
    handler(request);
}

void Switchboard::addOrder(const Order &order)
{
    const std::lock_guard lock(m_mutex);
    m_orders.push_back(order);
}

Switchboard::Order Switchboard::orderFor(const IRequest &request) const
{
    const auto found = std::find_if(m_orders.rbegin(), m_orders.rend(),
                                    [&](const Order &order) { return order.fits(request); });
    return found != m_orders.rend() ? *found : Order();
}

} // namespace Sandbox
