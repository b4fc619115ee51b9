/*
 * Keeps rows sorted in blocks of up to 64, with three side tables that must stay in step with
 * them: each block's first index, its last key and a cached copy of its sessions. A lookup bisects
 * the last keys, then the one block found. insert() and take() edit that block, shift the later
 * starts by one, and split or join it when its size leaves the limits. Whatever alters a block
 * must call changed(), or reads serve old sessions.
 */
#include "chatlist/RowBlocks.h"

#include <algorithm>
#include <iterator>

namespace IxoChatEngine {
namespace {

constexpr int maxBlockRows = 64;
// A split of 65 rows leaves 32 and 33, well above this limit of 16, so the next take() doesn't
// join them again at once.
constexpr int minBlockRows = maxBlockRows / 4;

void prefetch(const void *address)
{
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

/// Copying a session pointer increments its use count, a locked write that waits for its cache line. The
/// counts of a session made by make_shared sit just before it: asking for all of them first lets the misses
/// overlap.
void prefetchUseCount(const SessionPtr &session)
{
    prefetch(reinterpret_cast<const char *>(session.get()) - sizeof(void *));
}

/// A bisection of a block that is not cached waits for one line after the other; asking for all of them at
/// once costs about one wait.
void prefetchLines(const Row *first, const Row *last)
{
    constexpr std::ptrdiff_t cacheLine = 64;
    for (const char *line = reinterpret_cast<const char *>(first);
         line < reinterpret_cast<const char *>(last); line += cacheLine)
        prefetch(line);
}

} // namespace

RowBlocks::RowBlocks(std::vector<Row> rows)
{
    std::sort(rows.begin(), rows.end(),
              [](const Row &a, const Row &b) { return sessionLessThan(a.key, b.key); });
    for (Row &row : rows) {
        if (m_blocks.back().size() == maxBlockRows) {
            m_blocks.emplace_back();
            // size() still ends with the previous block here, so it is the new block's first
            // index: 130 rows give blocks of 64, 64 and 2, and starts 0, 64, 128, 130.
            m_starts.push_back(size());
        }
        m_blocks.back().push_back(std::move(row));
        ++m_starts.back();
    }
    m_lastKeys.resize(m_blocks.size());
    m_served.resize(m_blocks.size());
    for (int block = 0; block < int(m_blocks.size()); ++block)
        changed(block);
}

RowBlocks::Place RowBlocks::find(const SortKey &key) const
{
    const auto isBefore = [&key](const Row &row) { return sessionLessThan(row.key, key); };
    // The last block takes whatever is beyond the others.
    const auto last =
        std::partition_point(m_lastKeys.begin(), m_lastKeys.end() - 1,
                             [&key](const SortKey &lastKey) { return sessionLessThan(lastKey, key); });
    // The first block whose last key is not before the key. With plain numbers as keys and blocks
    // 10-20, 30-40 and 50-60, key 25 gives block 1, offset 0, and key 70 the end of block 2.
    const int block = int(last - m_lastKeys.begin());
    const Block &rows = m_blocks[block];
    prefetchLines(rows.data(), rows.data() + rows.size());
    return {block, int(std::partition_point(rows.begin(), rows.end(), isBefore) - rows.begin())};
}

Sessions RowBlocks::slice(int start, int count) const
{
    if (start < 0 || start >= size() || count <= 0)
        return {};

    // Comparing count with the rows left, instead of adding it to start, keeps a huge count from
    // overflowing.
    const int end = start + std::min(count, size() - start);
    Sessions sessions;
    sessions.reserve(end - start);
    auto block = std::upper_bound(m_starts.begin(), m_starts.end(), start) - m_starts.begin() - 1;
    // With starts 0, 64, 128, 130, slice(60, 10) takes offsets 60 to 63 of block 0, then 0 to 5 of
    // block 1, and stops at 128.
    for (int index = start; index < end; index = m_starts[++block]) {
        const std::shared_ptr<const Sessions> &served = servedOf(int(block));
        const auto first = served->begin() + (index - m_starts[block]);
        const auto last = served->begin() + (std::min(end, m_starts[block + 1]) - m_starts[block]);
        // Each pointer refers to the session but counts on the shared copy, so it stays valid
        // after the block has dropped that copy.
        std::transform(first, last, std::back_inserter(sessions),
                       [&served](const SessionPtr &session) { return SessionPtr(served, session.get()); });
    }
    return sessions;
}

void RowBlocks::setSessionAt(Place place, SessionPtr session)
{
    m_blocks[place.block][place.offset].session = std::move(session);
    changed(place.block);
}

int RowBlocks::insert(Row row)
{
    const Place place = find(row.key);
    const int index = indexOf(place);
    Block &rows = m_blocks[place.block];
    rows.insert(rows.begin() + place.offset, std::move(row));
    shiftStartsAfter(place.block, 1);
    changed(place.block);
    if (rows.size() > maxBlockRows)
        split(place.block);
    return index;
}

SessionPtr RowBlocks::take(Place place)
{
    Block &rows = m_blocks[place.block];
    SessionPtr session = std::move(rows[place.offset].session);
    rows.erase(rows.begin() + place.offset);
    shiftStartsAfter(place.block, -1);
    changed(place.block);
    // The block is joined to the one before it, or block 0 to the one after. 15 and 64 rows make
    // 79, which joinWithNext() splits again into 39 and 40.
    if (rows.size() < minBlockRows && m_blocks.size() > 1)
        joinWithNext(std::max(place.block - 1, 0));
    return session;
}

void RowBlocks::shiftStartsAfter(int block, int delta)
{
    std::for_each(m_starts.begin() + block + 1, m_starts.end(), [delta](int &start) { start += delta; });
}

const std::shared_ptr<const Sessions> &RowBlocks::servedOf(int block) const
{
    std::shared_ptr<const Sessions> &served = m_served[block];
    if (!served) {
        const Block &rows = m_blocks[block];
        // Each count is a locked write to a line of its own: asking for all lines first lets the misses
        // overlap.
        prefetchLines(rows.data(), rows.data() + rows.size());
        std::for_each(rows.begin(), rows.end(), [](const Row &row) { prefetchUseCount(row.session); });
        Sessions copy;
        copy.reserve(rows.size());
        std::transform(rows.begin(), rows.end(), std::back_inserter(copy),
                       [](const Row &row) { return row.session; });
        served = std::make_shared<const Sessions>(std::move(copy));
    }
    return served;
}

void RowBlocks::changed(int block)
{
    m_served[block].reset();
    // An emptied block has no last key, and its old one is never used: take() joins such a block
    // at once, or it is the only one, and find() doesn't read the last block's key.
    if (const Block &rows = m_blocks[block]; !rows.empty())
        m_lastKeys[block] = rows.back().key;
}

void RowBlocks::split(int block)
{
    Block &rows = m_blocks[block];
    const int kept = int(rows.size()) / 2;
    Block rest(std::make_move_iterator(rows.begin() + kept), std::make_move_iterator(rows.end()));
    // Done before the insert below, which may move the blocks and leave this reference dangling.
    rows.resize(kept);
    m_blocks.insert(m_blocks.begin() + block + 1, std::move(rest));
    m_starts.insert(m_starts.begin() + block + 1, m_starts[block] + kept);
    m_lastKeys.insert(m_lastKeys.begin() + block + 1, m_blocks[block + 1].back().key);
    m_served.emplace(m_served.begin() + block + 1);
    changed(block);
}

void RowBlocks::joinWithNext(int block)
{
    Block &next = m_blocks[block + 1];
    std::move(next.begin(), next.end(), std::back_inserter(m_blocks[block]));
    m_blocks.erase(m_blocks.begin() + block + 1);
    m_starts.erase(m_starts.begin() + block + 1);
    m_lastKeys.erase(m_lastKeys.begin() + block + 1);
    m_served.erase(m_served.begin() + block + 1);
    changed(block);
    if (m_blocks[block].size() > maxBlockRows)
        split(block);
}

} // namespace IxoChatEngine
