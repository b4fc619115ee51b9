#include "harness/LogCapture.h"
#include "listener/CourseNameListener.h"
#include "platform/serverproxy/Connection.h"
#include "platform/serverproxy/CourseMessages.h"
#include "platform/serverproxy/SystemMessage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace IxoChatEngine;

namespace {

constexpr int subscribingThreads = 2;
constexpr int rounds = 100;
constexpr quint32 requestsInTurn = 4;

/// One subscription's answers, which come on the proxy's thread; the subscribing thread waits for the first.
class Answers
{
public:
    auto callback()
    {
        return [this](const auto &) {
            m_count.fetch_add(1);
            m_count.notify_all();
        };
    }
    void awaitFirst() const { m_count.wait(0); }

private:
    std::atomic_int m_count = 0;
};

/// One message of each kind that the subscriptions below take, over and over, from a thread of its own.
void arriveUntil(const std::stop_token &stop)
{
    ServerProxy::Connection &proxy = ServerProxy::Connection::instance();
    for (quint32 sequence = 1; !stop.stop_requested(); sequence = sequence % requestsInTurn + 1) {
        SystemMessage::Inform inform;
        inform.sequence = sequence;
        proxy.deliver(inform);
        GetBatchCourseName::Response::SingleResponse part;
        part.sequence = sequence;
        proxy.deliver(part);
        JointClass joint;
        joint.type = JointClass::SlaveClassList;
        proxy.deliver(joint);
        proxy.deliver(GetCourseClassList::Response());
        proxy.flush();
    }
}

/// What the engines do: a subscription that lasts, and one-shots that end once their answer is in.
void subscribeInRounds()
{
    // On a thread without an event loop the callbacks run on the proxy's thread, so that every hand-over is
    // the standard library's, which ThreadSanitizer sees.
    QObject receiver;
    for (int round = 0; round < rounds; ++round) {
        Answers informs;
        Answers slaveClasses;
        Answers courseNames;
        Answers classes;
        const ListenHandle handles[] = {
            listen<SystemMessage::Inform>(&receiver, informs.callback()),
            listen<JointClass>(&receiver, slaveClasses.callback(),
                               [](const std::shared_ptr<JointClass> &joint) {
                                   return joint->responseType() == JointClass::SlaveClassList ? joint
                                                                                              : nullptr;
                               }),
            listen<GetBatchCourseName::Response>(&receiver, {round % requestsInTurn + 1},
                                                 courseNames.callback()),
            listen<GetCourseClassList::Response>(&receiver, classes.callback()),
        };
        for (const Answers *answers : {&informs, &slaveClasses, &courseNames, &classes})
            answers->awaitFirst();
        for (const ListenHandle &handle : handles)
            handle.unsubscribe();
    }
}

// The one-shot subscriptions are made at any time, so nothing that a subscription does may write what the
// proxy's thread reads while it creates the messages.
TEST(ListenRaces, SubscriptionsComeAndGoWhileMessagesArrive)
{
    const Testing::LogCapture quiet;
    const std::jthread traffic(arriveUntil);
    std::vector<std::jthread> subscribers;
    for (int thread = 0; thread < subscribingThreads; ++thread)
        subscribers.emplace_back(subscribeInRounds);
    subscribers.clear();
    EXPECT_GT(quiet.count("[Proxy]"), 0);
}

} // namespace
