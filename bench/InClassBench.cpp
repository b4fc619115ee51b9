/*
 * Compares what an engine costs early and late in a long stream of messages, in time per round and
 * in resident memory. A BusySchool sends numbered messages in rounds over twenty classes; one
 * figure is taken early, more messages follow, and the same figure is taken again. The engine
 * comes from instance() and is released with the school, so two schools must not overlap.
 */
#include "IxoChatEngine/ChatInClassEngine.h"
#include "Target.h"
#include "platform/serverproxy/Connection.h"
#include "platform/serverproxy/InClassMessages.h"

using namespace IxoEngine;

namespace {

/// An engine that hears twenty classes and shows none.
class BusySchool
{
public:
    BusySchool() = default;
    ~BusySchool() { ChatInClassEngine::release(); }
    Q_DISABLE_COPY_MOVE(BusySchool)

    void receiveUpTo(int total)
    {
        while (m_received < total)
            receiveRound();

        QList<ChatInClassMessagePtr> newest;
        m_engine->resetSlaveClass({ContactsInClassID()}, newest, -1, 1);
        Bench::require(!newest.isEmpty() && newest.last()->mainId() == quint32(m_received),
                       "messages were lost");
        // Moves on to class 21, which gets no messages, since their class ids run from 1 to 20.
        m_engine->resetSlaveClass({ContactsInClassID(classCount + 1)}, newest, -1, 0);
    }

    double roundCost()
    {
        std::vector<double> samples(Bench::sized(41, 3));
        for (double &sample : samples)
            sample = Bench::microseconds([this] { receiveRound(); });
        return Bench::median(samples);
    }

private:
    static constexpr int classCount = 20;
    static constexpr int roundSize = 200;

    void receiveRound()
    {
        for (int i = 0; i < roundSize; ++i) {
            ReadableChatInClass::Response message;
            message.mainId = message.subId = quint32(++m_received);
            // Message 200, the last of the first round, goes to class 1 + 200 % 20 = 1.
            message.classId = 1 + m_received % classCount;
            message.option = R"({"content":"Could you show the last step again?","strTalker":"Ben"})";
            ServerProxy::Connection::instance().deliver(message);
        }
        ServerProxy::Connection::instance().flush();
        // Returns once the engine's thread has run what was queued to it before, so a timed round
        // includes that work. It would deadlock if the engine lived on this thread.
        QMetaObject::invokeMethod(
            m_engine, [] {}, Qt::BlockingQueuedConnection);
    }

    ChatInClassEngine *m_engine = ChatInClassEngine::instance();
    int m_received = 0;
};

Bench::Sides lateAgainstEarly(const std::function<double(BusySchool &)> &measure)
{
    BusySchool school;
    school.receiveUpTo(Bench::sized(25'000, 1'000));
    const double early = measure(school);
    // A total, not an increment: rounds sent while measuring count towards it.
    school.receiveUpTo(Bench::sized(200'000, 4'000));
    return {measure(school), early};
}

const Bench::Target inClassGrowth("inclass_growth", 1.5,
                                  [] { return lateAgainstEarly(&BusySchool::roundCost); });
const Bench::Target inClassMemory("inclass_memory", 1.1, [] {
    return lateAgainstEarly([](BusySchool &) { return Bench::residentBytes(); });
});

} // namespace
