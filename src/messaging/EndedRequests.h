#pragma once

#include <QtGlobal>

#include <cstddef>
#include <deque>
#include <unordered_map>
#include <utility>

namespace IxoChatEngine {

/// The latest requests that ended, by the sequence that their answers carry, so that a late or second answer
/// to one of them is known for what it is. The oldest leave first, without a word: it is a memory, not a
/// wait. Not locked: its owner's lock guards it.
template <typename Ended>
class EndedRequests
{
public:
    static constexpr std::size_t remembered = 1'000;

    /// A request without a sequence is never answered by one.
    void remember(quint32 sequence, Ended ended)
    {
        if (sequence == 0 || !m_bySequence.insert_or_assign(sequence, std::move(ended)).second)
            return;
        m_order.push_back(sequence);
        if (m_order.size() > remembered) {
            m_bySequence.erase(m_order.front());
            m_order.pop_front();
        }
    }

    /// The request sent with \a sequence, or null.
    const Ended *find(quint32 sequence) const
    {
        const auto found = m_bySequence.find(sequence);
        return found != m_bySequence.end() ? &found->second : nullptr;
    }

private:
    std::deque<quint32> m_order;
    std::unordered_map<quint32, Ended> m_bySequence;
};

} // namespace IxoChatEngine
