#pragma once

#include <QtGlobal>

#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace IxoChatEngine {

/// Ids that one caller at a time may hold while it works on them, such as a message that a resend is setting
/// on its way. Any thread.
class ClaimSet
{
public:
    /// Holds its id until it goes, or until its thread lets the id go early. Empty when the id was held
    /// already.
    class Claim
    {
    public:
        Claim() = default;
        Claim(Claim &&other) noexcept
            : m_set(std::exchange(other.m_set, nullptr)),
              m_id(other.m_id),
              m_serial(other.m_serial)
        {
        }
        Claim &operator=(Claim &&other) noexcept
        {
            std::swap(m_set, other.m_set);
            std::swap(m_id, other.m_id);
            std::swap(m_serial, other.m_serial);
            return *this;
        }
        ~Claim()
        {
            if (m_set)
                m_set->release(m_id, m_serial);
        }
        Q_DISABLE_COPY(Claim)

        explicit operator bool() const { return m_set != nullptr; }

    private:
        friend class ClaimSet;
        Claim(ClaimSet *set, quint64 id, quint64 serial) : m_set(set), m_id(id), m_serial(serial) {}

        ClaimSet *m_set = nullptr;
        quint64 m_id = 0;
        quint64 m_serial = 0;
    };

    Claim claim(quint64 id)
    {
        const std::lock_guard lock(m_mutex);
        const auto [held, isNew] = m_held.try_emplace(id, Holder{std::this_thread::get_id(), ++m_lastSerial});
        return isNew ? Claim(this, id, held->second.serial) : Claim();
    }

    bool isClaimed(quint64 id) const
    {
        const std::lock_guard lock(m_mutex);
        return m_held.contains(id);
    }

    /// Lets \a id go before its claim ends, when this thread holds it: for a holder whose work is now held
    /// by something that keeps others out by itself, or that has stored the end of its work and is about to
    /// tell of it, so that whoever hears of it may claim the id again. A claim of another thread stays.
    void releaseHeldHere(quint64 id)
    {
        const std::lock_guard lock(m_mutex);
        if (const auto held = m_held.find(id);
            held != m_held.end() && held->second.thread == std::this_thread::get_id())
            m_held.erase(held);
    }

private:
    struct Holder
    {
        std::thread::id thread;
        /// Tells this claim from a later one of the same id, which its end must not release.
        quint64 serial = 0;
    };

    void release(quint64 id, quint64 serial)
    {
        const std::lock_guard lock(m_mutex);
        if (const auto held = m_held.find(id); held != m_held.end() && held->second.serial == serial)
            m_held.erase(held);
    }

    mutable std::mutex m_mutex;
    std::map<quint64, Holder> m_held;
    quint64 m_lastSerial = 0;
};

} // namespace IxoChatEngine
