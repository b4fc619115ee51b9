/*
 * Checks that a send does not get dearer as more sends await their answer. costPerSend() holds
 * back the server's replies while a burst goes out, then lets them through and waits for the
 * acknowledgements. measureSendGrowth() compares one burst of the whole total with bursts of 100,
 * on one engine and the same groups.
 */
#include "Target.h"

#include "IxoChatEngine/ChatEngine.h"
#include "sandbox/Sandbox.h"

#include <QSemaphore>

using namespace IxoEngine;

namespace {

constexpr int SmallBurst = 100;
constexpr int Conversations = 1'000;
constexpr int BurstPatienceMs = 120'000;

/// Microseconds per message, when the server answers only after each whole burst.
double costPerSend(Sandbox::ChatServer &server, const std::vector<ClusterID> &groups, int burst, int total)
{
    ChatEngine *engine = ChatEngine::instance();
    const auto acknowledged = std::make_shared<QSemaphore>();
    const auto counting =
        QObject::connect(engine, &ChatEngine::msgSendSuccess, [acknowledged] { acknowledged->release(); });

    const double time = Bench::microseconds([&] {
        // total has to be a multiple of burst: 10'000 sends make 100 rounds of 100, or a single
        // round when burst equals total.
        for (int sent = 0; sent < total; sent += burst) {
            // Set again for each round, since restore() ends the delay below.
            server.delay<ChatInGroup>();
            for (int i = 0; i < burst; ++i)
                engine->sentTextChatMsg(groups[size_t(sent + i) % groups.size()],
                                        QStringLiteral("See you in class at nine"));
            server.restore();
            Bench::require(acknowledged->tryAcquire(burst, BurstPatienceMs), "every send is acknowledged");
        }
    });
    QObject::disconnect(counting);
    return time / total;
}

Bench::Sides measureSendGrowth()
{
    Sandbox::Sandbox sandbox;
    Sandbox::ChatServer &server = sandbox.server();
    server.setRecording(false);
    server.history().setKeeping(false);
    std::vector<ClusterID> groups;
    for (int i = 0; i < Conversations; ++i)
        groups.push_back(Sandbox::Sandbox::addGroup(500 + quint64(i)));
    ChatEngine::instance()->init();

    const int total = Bench::sized(10'000, 300);
    const Bench::Sides sides = Bench::alternate(
        Bench::sized(5, 1), [&] { return costPerSend(server, groups, total, total); },
        [&] { return costPerSend(server, groups, SmallBurst, total); });
    // The engine is released while the sandbox it runs on still exists.
    ChatEngine::release();
    return sides;
}

const Bench::Target sendGrowth("send_growth", 1.5, measureSendGrowth);

} // namespace
