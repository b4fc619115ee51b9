#pragma once

#include "chatlist/SessionOrder.h"

#include <vector>

namespace IxoChatEngine {

struct Row
{
    SortKey key;
    SessionPtr session;
};

/// Rows in the order of their keys, found by key or by index.
///
/// They are kept in short blocks, so that a change shifts a few dozen rows instead of half the list.
class RowBlocks
{
public:
    /// A row's address, good until the next insert() or take().
    struct Place
    {
        int block = 0;
        int offset = 0;
    };

    RowBlocks() = default;
    /// \a rows may come in any order; their keys differ.
    explicit RowBlocks(std::vector<Row> rows);

    int size() const { return m_starts.back(); }

    /// Where the row with \a key is, or would go.
    Place find(const SortKey &key) const;
    int indexOf(Place place) const { return m_starts[place.block] + place.offset; }
    const SessionPtr &sessionAt(Place place) const { return m_blocks[place.block][place.offset].session; }
    void setSessionAt(Place place, SessionPtr session);
    /// Those of the rows that exist; none for a negative \a start.
    ///
    /// They share the ownership of a copy of their blocks' sessions, which stays until the block changes: a
    /// range then costs one count for each block instead of one for each row, whose counts are far apart in
    /// memory.
    Sessions slice(int start, int count) const;

    /// Returns the row's index.
    int insert(Row row);
    SessionPtr take(Place place);

private:
    using Block = std::vector<Row>;

    const std::shared_ptr<const Sessions> &servedOf(int block) const;
    void changed(int block);
    void shiftStartsAfter(int block, int delta);
    void split(int block);
    void joinWithNext(int block);

    /// No block is empty, unless it is the only one.
    std::vector<Block> m_blocks = std::vector<Block>(1);
    /// The index of each block's first row, and then the size.
    std::vector<int> m_starts{0, 0};
    /// The key of each block's last row, side by side: a search then reads a few cache lines instead of one
    /// block for each step.
    std::vector<SortKey> m_lastKeys = std::vector<SortKey>(1);
    /// For each block, what its serves share; null until the next one after a change.
    mutable std::vector<std::shared_ptr<const Sessions>> m_served =
        std::vector<std::shared_ptr<const Sessions>>(1);
};

} // namespace IxoChatEngine
