#include "platform/common/LocalId.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace IxoEngine::LocalId {
namespace {

std::atomic<quint64> lastLocalId = 0;

quint64 advanceLocalId(quint64 atLeast)
{
    quint64 last = lastLocalId;
    quint64 id = 0;
    do {
        id = std::max(last + 1, atLeast);
    } while (!lastLocalId.compare_exchange_weak(last, id));
    return id;
}

} // namespace

quint64 next()
{
    using namespace std::chrono;
    return advanceLocalId(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

void reserve(quint64 used)
{
    advanceLocalId(used);
}

} // namespace IxoEngine::LocalId
