/*
 * Tracks running callbacks as thread ids in a shared state: end() clears the owner first, which
 * turns new visits away, then sleeps until the earlier ones have left.
 */
#include "support/LifetimeGuard.h"

#include <algorithm>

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
    m_state->idle.wait(lock, [this] {
        const auto &visitors = m_state->visitors;
        // Visits of the calling thread are left out: with visitors {A, A} and end() on A, 2 == 2
        // lets it return instead of waiting for itself.
        return std::ranges::count(visitors, std::this_thread::get_id()) == std::ssize(visitors);
    });
}

LifetimeGuard::Visit::Visit(State &state) : m_state(state)
{
    const std::lock_guard lock(m_state.mutex);
    m_owner = m_state.owner;
    if (m_owner)
        m_state.visitors.push_back(std::this_thread::get_id());
}

LifetimeGuard::Visit::~Visit()
{
    if (!m_owner)
        return;
    const std::lock_guard lock(m_state.mutex);
    m_state.visitors.erase(std::ranges::find(m_state.visitors, std::this_thread::get_id()));
    m_state.idle.notify_all();
}

} // namespace IxoChatEngine
