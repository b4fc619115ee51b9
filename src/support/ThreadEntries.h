#pragma once

#include <QtGlobal>

#include <algorithm>
#include <map>
#include <thread>

namespace IxoChatEngine {

/// Entries by id, each with the thread that is to leave it, so that no thread leaves another's; a default
/// thread id marks one that no thread has taken on yet.
using ThreadEntries = std::multimap<quint64, std::thread::id>;

/// The entry of \a id that \a thread is to leave, or the end.
inline ThreadEntries::iterator findEntry(ThreadEntries &entries, quint64 id, std::thread::id thread)
{
    const auto [first, last] = entries.equal_range(id);
    const auto found = std::find_if(first, last, [&](const auto &entry) { return entry.second == thread; });
    return found != last ? found : entries.end();
}

} // namespace IxoChatEngine
