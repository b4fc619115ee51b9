#pragma once

#include <QtGlobal>

#include <mutex>
#include <set>
#include <utility>

namespace IxoChatEngine {

/// Ids that one caller at a time may hold while it works on them, such as a message that a resend is setting
/// on its way. Any thread.
class ClaimSet
{
public:
    /// Holds its id until it goes. Empty when the id was held already.
    class Claim
    {
    public:
        Claim() = default;
        Claim(Claim &&other) noexcept : m_set(std::exchange(other.m_set, nullptr)), m_id(other.m_id) {}
        Claim &operator=(Claim &&other) noexcept
        {
            std::swap(m_set, other.m_set);
            std::swap(m_id, other.m_id);
            return *this;
        }
        ~Claim()
        {
            if (m_set)
                m_set->release(m_id);
        }
        Q_DISABLE_COPY(Claim)

        explicit operator bool() const { return m_set != nullptr; }

    private:
        friend class ClaimSet;
        Claim(ClaimSet *set, quint64 id) : m_set(set), m_id(id) {}

        ClaimSet *m_set = nullptr;
        quint64 m_id = 0;
    };

    Claim claim(quint64 id)
    {
        const std::lock_guard lock(m_mutex);
        return m_held.insert(id).second ? Claim(this, id) : Claim();
    }

    bool isClaimed(quint64 id) const
    {
        const std::lock_guard lock(m_mutex);
        return m_held.contains(id);
    }

private:
    void release(quint64 id)
    {
        const std::lock_guard lock(m_mutex);
        m_held.erase(id);
    }

    mutable std::mutex m_mutex;
    std::set<quint64> m_held;
};

} // namespace IxoChatEngine
