/*
 * Checks how the cost of stored data grows: taking in a session snapshot, reading history pages,
 * and the heap held per session. Each measurement starts a FreshEngine, fills it through the
 * snapshot signal or straight through the database engine, and confirms that the data arrived,
 * since a figure for lost data would look good. Only one FreshEngine may exist at a time, as they
 * share the ChatEngine instance.
 */
#include "Target.h"

#include "IxoChatEngine/ChatEngine.h"
#include "platform/common/DataBaseEngine.h"
#include "sandbox/Sandbox.h"

#include <algorithm>

using namespace IxoEngine;
using namespace Bench;

namespace {

constexpr int fragmentSize = 500;
constexpr int previewLength = 40;
constexpr int pageSize = 50;

/// An engine on an empty database.
struct FreshEngine
{
    // The members are initialised before this body runs, the sandbox first, so init() finds it in
    // place.
    FreshEngine() { engine->init(); }
    ~FreshEngine() { ChatEngine::release(); }
    Q_DISABLE_COPY_MOVE(FreshEngine)

    Sandbox::Sandbox sandbox;
    ChatEngine *engine = ChatEngine::instance();
};

ChatMsgPtr storedText(const ClusterID &id, quint64 msgID)
{
    auto msg = std::make_shared<ChatMsg>();
    msg->setClusterID(id);
    msg->setType(ChatMsgType::Text);
    msg->setMsgID(msgID);
    msg->setTime(uint(msgID));
    msg->setTalkerUID(Sandbox::Sandbox::peerUid);
    msg->setSentStatus(SentStatus::Sent);
    // Pads the ID to 40 characters, so texts are equally long yet distinct: ID 7 gives a 7
    // followed by 39 x.
    msg->setContent(QString::number(msgID).leftJustified(previewLength, QLatin1Char('x')));
    return msg;
}

std::vector<Sessions> snapshotFragments(int sessionCount)
{
    // Rounds down, so sessionCount has to be a multiple of fragmentSize: 2'000 gives 4 fragments,
    // and the last index, 1'999 / 500 = 3, still fits.
    std::vector<Sessions> fragments(size_t(sessionCount / fragmentSize));
    for (int i = 0; i < sessionCount; ++i) {
        const ChatMsgPtr last = storedText(ClusterID(quint64(i) + 1, ClusterType::Group), quint64(i) + 1);
        fragments[size_t(i / fragmentSize)].push_back(Session::fromChatMsg(last));
    }
    return fragments;
}

void deliverSnapshot(ChatEngine &engine, const std::vector<Sessions> &fragments)
{
    const auto count = uint(fragments.size());
    for (uint i = 0; i < count; ++i)
        Q_EMIT ContactsEngine::instance()->receiveSessions(fragments[i], i + 1 == count, 1, i, count);
    QMetaObject::invokeMethod(
        &engine, [] {}, Qt::BlockingQueuedConnection);
}

void requireSessions(ChatEngine &engine, int count)
{
    Sessions sessions;
    engine.getSessions(sessions);
    require(int(sessions.size()) == count, "every session is in the list");
}

double snapshotCostPerSession(int sessionCount)
{
    const FreshEngine fresh;
    const std::vector<Sessions> fragments = snapshotFragments(sessionCount);
    // The fragments are built beforehand, so only their delivery is timed.
    const double cost = microseconds([&] { deliverSnapshot(*fresh.engine, fragments); });
    requireSessions(*fresh.engine, sessionCount);
    return cost / sessionCount;
}

/// The median cost of a page from anywhere in ten interleaved histories.
double pageCost(int messageCount)
{
    constexpr int clusters = 10;
    constexpr int batchSize = 5'000;
    constexpr int pages = 1'000;
    constexpr quint64 stride = 7'919;
    // Neighbouring messages belong to different groups: i = 25 lands in group 6 with ID 3. A
    // page's rows were therefore not saved one after another.
    const auto clusterOf = [](int i) { return ClusterID(quint64(i % clusters) + 1, ClusterType::Group); };

    const FreshEngine fresh;
    for (int first = 0; first < messageCount; first += batchSize) {
        std::vector<ChatMsgPtr> batch;
        for (int i = first; i < first + batchSize; ++i)
            batch.push_back(storedText(clusterOf(i), quint64(i / clusters) + 1));
        require(DataBaseEngine::instance()->saveChatMsgs(batch), "the history is stored");
    }

    std::vector<double> samples;
    for (int i = 0; i < pages; ++i) {
        // Jumps about the history while leaving at least pageSize IDs up to lastID, so a page can
        // be full. With 10'000 messages each group has 1'000, and i = 1 gives 50 + 7'919 % 950 =
        // 369.
        const quint64 lastID = pageSize + quint64(i) * stride % quint64(messageCount / clusters - pageSize);
        std::vector<ChatMsgPtr> page;
        samples.push_back(
            microseconds([&] { fresh.engine->queryChatMsgs(clusterOf(i), page, pageSize, lastID); }));
        require(page.size() == pageSize, "the page is full");
    }
    return median(samples);
}

const Target snapshotGrowth("snapshot_growth", 2, [] {
    return alternate(
        sized(3, 1), [] { return snapshotCostPerSession(sized(100'000, 2'000)); },
        [] { return snapshotCostPerSession(1'000); });
});

// One figure per side is enough, as each is already the median of 1'000 pages.
const Target historyReadGrowth("history_read_growth", 1.5, [] {
    return Sides{pageCost(sized(1'000'000, 10'000)), pageCost(10'000)};
});

const Target sessionMemory("session_memory", 1, [] {
    constexpr double budget = 1'024;
    const int sessionCount = sized(50'000, 2'000);
    const FreshEngine fresh;
    const double before = heapBytes();
    // The fragments are a temporary that is gone when this statement ends, so the second heap
    // reading counts what the engine keeps and not the input.
    deliverSnapshot(*fresh.engine, snapshotFragments(sessionCount));
    const double perSession = (heapBytes() - before) / sessionCount;
    requireSessions(*fresh.engine, sessionCount);
    // The baseline is a fixed budget: with a bound of 1, the target holds up to 1'024 bytes per
    // session.
    return Sides{perSession, budget};
});

} // namespace
