#include "chatlist/RowBlocks.h"

#include <algorithm>
#include <iterator>

namespace IxoChatEngine {
namespace {

constexpr int maxBlockRows = 64;
constexpr int minBlockRows = maxBlockRows / 4;

} // namespace

RowBlocks::RowBlocks(std::vector<Row> rows)
{
    std::sort(rows.begin(), rows.end(),
              [](const Row &a, const Row &b) { return sessionLessThan(a.key, b.key); });
    for (Row &row : rows) {
        if (m_blocks.back().size() == maxBlockRows) {
            m_blocks.emplace_back();
            m_starts.push_back(size());
        }
        m_blocks.back().push_back(std::move(row));
        ++m_starts.back();
    }
}

RowBlocks::Place RowBlocks::find(const SortKey &key) const
{
    const auto isBefore = [&key](const Row &row) { return sessionLessThan(row.key, key); };
    // The last block takes whatever is beyond the others.
    const auto block = std::partition_point(m_blocks.begin(), m_blocks.end() - 1,
                                            [&](const Block &rows) { return isBefore(rows.back()); });
    const auto row = std::partition_point(block->begin(), block->end(), isBefore);
    return {int(block - m_blocks.begin()), int(row - block->begin())};
}

Sessions RowBlocks::slice(int start, int count) const
{
    if (start < 0 || start >= size() || count <= 0)
        return {};

    const int end = start + std::min(count, size() - start);
    Sessions sessions;
    sessions.reserve(end - start);
    auto block = std::upper_bound(m_starts.begin(), m_starts.end(), start) - m_starts.begin() - 1;
    for (int index = start; index < end; ++index) {
        if (index == m_starts[block + 1])
            ++block;
        sessions.push_back(m_blocks[block][index - m_starts[block]].session);
    }
    return sessions;
}

int RowBlocks::insert(Row row)
{
    const Place place = find(row.key);
    const int index = indexOf(place);
    Block &rows = m_blocks[place.block];
    rows.insert(rows.begin() + place.offset, std::move(row));
    shiftStartsAfter(place.block, 1);
    if (rows.size() > maxBlockRows)
        split(place.block);
    return index;
}

SessionPtr RowBlocks::take(Place place)
{
    SessionPtr session = std::move(sessionAt(place));
    Block &rows = m_blocks[place.block];
    rows.erase(rows.begin() + place.offset);
    shiftStartsAfter(place.block, -1);
    if (rows.size() < minBlockRows && m_blocks.size() > 1)
        joinWithNext(std::max(place.block - 1, 0));
    return session;
}

void RowBlocks::shiftStartsAfter(int block, int delta)
{
    std::for_each(m_starts.begin() + block + 1, m_starts.end(), [delta](int &start) { start += delta; });
}

void RowBlocks::split(int block)
{
    Block &rows = m_blocks[block];
    const int kept = int(rows.size()) / 2;
    Block rest(std::make_move_iterator(rows.begin() + kept), std::make_move_iterator(rows.end()));
    rows.resize(kept);
    m_blocks.insert(m_blocks.begin() + block + 1, std::move(rest));
    m_starts.insert(m_starts.begin() + block + 1, m_starts[block] + kept);
}

void RowBlocks::joinWithNext(int block)
{
    Block &next = m_blocks[block + 1];
    std::move(next.begin(), next.end(), std::back_inserter(m_blocks[block]));
    m_blocks.erase(m_blocks.begin() + block + 1);
    m_starts.erase(m_starts.begin() + block + 1);
    if (m_blocks[block].size() > maxBlockRows)
        split(block);
}

} // namespace IxoChatEngine
