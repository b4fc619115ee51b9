#include "support/LifetimeGuard.h"

namespace IxoChatEngine {

LifetimeGuard::LifetimeGuard(QObject *owner)
{
    m_state->owner = owner;
}

LifetimeGuard::~LifetimeGuard()
{
    end();
}

void LifetimeGuard::end()
{
    std::unique_lock lock(m_state->mutex);
    m_state->owner = nullptr;
    m_state->idle.wait(lock, [this] { return m_state->visitors == 0; });
}

LifetimeGuard::Visit::Visit(State &state) : m_state(state)
{
    const std::lock_guard lock(m_state.mutex);
    m_owner = m_state.owner;
    if (m_owner)
        ++m_state.visitors;
}

LifetimeGuard::Visit::~Visit()
{
    if (!m_owner)
        return;
    const std::lock_guard lock(m_state.mutex);
    if (--m_state.visitors == 0)
        m_state.idle.notify_all();
}

} // namespace IxoChatEngine
