#pragma once

#include "chatlist/SessionOrder.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <vector>

namespace IxoChatEngine {

/// The sort key of each listed cluster, by its id.
///
/// An open table: a look-up reads one slot, where a table of nodes reads a bucket and then a node, and in a
/// long list each of those is a cache miss.
class KeyTable
{
public:
    int size() const { return m_size; }

    const SortKey *find(const ClusterID &id) const
    {
        const Slot &slot = m_slots[slotOf(id)];
        return slot.isUsed() ? &slot.key : nullptr;
    }
    SortKey *find(const ClusterID &id)
    {
        Slot &slot = m_slots[slotOf(id)];
        return slot.isUsed() ? &slot.key : nullptr;
    }

    /// \a key's cluster is not in the table.
    void insert(const SortKey &key)
    {
        if (2 * (m_size + 1) > int(m_slots.size()))
            grow();
        m_slots[slotOf(key.id)].key = key;
        ++m_size;
    }

    /// \a id is in the table.
    SortKey take(const ClusterID &id)
    {
        std::size_t hole = slotOf(id);
        const SortKey key = m_slots[hole].key;
        // Moves back each later key of the run that the hole would hide from its own slot.
        for (std::size_t next = step(hole); m_slots[next].isUsed(); next = step(next)) {
            const std::size_t home = homeOf(m_slots[next].key.id);
            if (distance(home, next) >= distance(hole, next)) {
                m_slots[hole] = m_slots[next];
                hole = next;
            }
        }
        m_slots[hole] = Slot();
        --m_size;
        return key;
    }

    void clear(int capacity = 0)
    {
        m_slots.assign(std::bit_ceil(std::max(std::size_t(2 * capacity), minSlots)), Slot());
        m_size = 0;
    }

private:
    /// Two to a cache line, and none across two.
    struct alignas(32) Slot
    {
        /// No session has this kind.
        static constexpr int freeKind = std::numeric_limits<int>::min();

        SortKey key{.kind = freeKind};

        bool isUsed() const { return key.kind != freeKind; }
    };

    static constexpr std::size_t minSlots = 16;

    std::size_t homeOf(const ClusterID &id) const
    {
        constexpr quint64 golden = 0x9E37'79B9'7F4A'7C15;
        const quint64 mixed = (id.id() ^ (quint64(id.type()) << 48)) * golden;
        return std::size_t(mixed >> std::countl_zero(quint64(m_slots.size() - 1)));
    }
    std::size_t step(std::size_t slot) const { return (slot + 1) & (m_slots.size() - 1); }
    std::size_t distance(std::size_t from, std::size_t to) const
    {
        return (to - from) & (m_slots.size() - 1);
    }

    /// Where \a id is, or the free slot where it would go.
    std::size_t slotOf(const ClusterID &id) const
    {
        std::size_t slot = homeOf(id);
        while (m_slots[slot].isUsed() && m_slots[slot].key.id != id)
            slot = step(slot);
        return slot;
    }

    void grow()
    {
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(2 * m_slots.size()));
        for (const Slot &slot : old) {
            if (slot.isUsed())
                m_slots[slotOf(slot.key.id)] = slot;
        }
    }

    std::vector<Slot> m_slots = std::vector<Slot>(minSlots);
    int m_size = 0;
};

} // namespace IxoChatEngine
