/*
 * Exercises subscriptions made with listen(): a message given to the proxy is dispatched on the
 * proxy's thread, passes the subscription's filter there and is queued for the thread of the
 * receiver. Most tests therefore call arrive(), which returns after the dispatch, and then
 * drain(), which runs what was queued. Others cover receivers whose thread has no event loop,
 * where the callback runs directly, and subscriptions that end while messages are on their way.
 * CourseNameTest covers answers that are put together from several parts.
 */
#include "harness/LogCapture.h"
#include "harness/Wait.h"
#include "listener/CourseNameListener.h"
#include "platform/serverproxy/Connection.h"
#include "platform/serverproxy/GroupChatMessages.h"
#include "platform/serverproxy/SystemMessage.h"

#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

using namespace IxoChatEngine;
using namespace Testing;
using namespace std::chrono_literals;
using SystemMessage::Inform;

namespace {

using Sequences = std::vector<quint32>;
using CourseNames = GetBatchCourseName::Response;

// Records the sequences it is given. take() also checks that it runs on the thread the receiver
// belongs to, which is why seen needs no lock.
struct Receiver : QObject
{
    void take(std::shared_ptr<MessageProcessor> message)
    {
        EXPECT_EQ(QThread::currentThread(), thread());
        seen.push_back(message->GetSequence());
    }
    // The lambda is generic, so one callback fits every message class; it holds a bare pointer to
    // the receiver.
    auto callback()
    {
        return [this](const auto &message) { take(message); };
    }

    Sequences seen;
};

ServerProxy::Connection &proxy()
{
    return ServerProxy::Connection::instance();
}

/// Returns when the message has been dispatched; what was queued for this thread has not run yet.
template <typename T = Inform>
void arrive(quint32 sequence, T message = {})
{
    message.sequence = sequence;
    proxy().deliver(message);
    proxy().flush();
}

// Delivers one part with a single course. more announces further parts of the same request, and a
// nonzero code makes the part a failing one.
void arrivePart(quint32 sequence, quint64 courseId, bool more, quint32 code = 0)
{
    CourseNames::SingleResponse part;
    part.responseCode = code;
    part.more = more;
    part.courses = {{courseId, "name"}};
    arrive(sequence, part);
}

TEST(Listen, EverySubscriptionGetsItsOwnClassQueuedAndInOrder)
{
    Receiver receiver;
    listen<Inform>(&receiver, &Receiver::take);
    listen<Inform>(&receiver, receiver.callback());
    listen<ChatInGroup::Response>(&receiver, &Receiver::take);

    arrive(1);
    arrive<ChatInGroup::Response>(2);
    arrive<ChatEmoteInGroup::Response>(3);
    EXPECT_TRUE(receiver.seen.empty());

    // 1 is recorded twice because two subscriptions take Inform; 3 is of a class that nobody here
    // listens to.
    drain(&receiver);
    EXPECT_EQ(receiver.seen, (Sequences{1, 1, 2}));
}

// The proxy reads its creator map on its own thread at any time, so a subscription may not write it.
TEST(Listen, AClassHasItsCreatorBeforeAnybodyListensAndTheProxyDispatchesOneWithoutACode)
{
    auto &creators = MessageProcessor::getCreaterMap();
    const quint32 code = ListenedCode<SetGroupNotice::Response>::value;
    ASSERT_TRUE(creators.contains(code));
    int created = 0;
    const MessageProcessor::Creator entered = creators[code];
    // Wraps the entered creator to count its calls. The count reaches 2 only if the listen()
    // between the two arrivals leaves this wrapper in the map.
    creators[code] = [&] {
        ++created;
        return entered();
    };

    Receiver receiver;
    arrive<SetGroupNotice::Response>(1);
    listen<SetGroupNotice::Response>(&receiver, &Receiver::take);
    arrive<SetGroupNotice::Response>(2);
    EXPECT_EQ(created, 2) << "a subscription replaced the creator";
    // The map outlives the test and the wrapper refers to the local counter, so the entry has to
    // be put back before the test ends.
    creators[code] = entered;

    // The filter lets only slave class lists through: the answer with sequence 3 has the default
    // type and is dropped, 4 passes.
    listen<JointClass>(&receiver, receiver.callback(), [](const std::shared_ptr<JointClass> &joint) {
        return joint->responseType() == JointClass::SlaveClassList ? joint : nullptr;
    });
    JointClass answer;
    arrive(3, answer);
    answer.type = JointClass::SlaveClassList;
    arrive(4, answer);

    drain(&receiver);
    EXPECT_EQ(receiver.seen, (Sequences{2, 4}));
}

TEST(Listen, RefusesWhatIsMissing)
{
    Receiver receiver;
    EXPECT_FALSE(listen<Inform>(nullptr, receiver.callback()));
    EXPECT_FALSE(listen<Inform>(static_cast<Receiver *>(nullptr), &Receiver::take));
    EXPECT_FALSE(listen<Inform>(&receiver, nullptr));
    EXPECT_FALSE(listen<CourseNames>(&receiver, std::set{1u}, nullptr));
    // A working subscription adds a child object to its receiver, so a refused one must leave none
    // behind. An empty handle must also bear unsubscribe().
    EXPECT_TRUE(receiver.children().isEmpty());
    ListenHandle().unsubscribe();
}

TEST(Listen, AFilterDropsOrReplacesForItsOwnSubscriptionOnly)
{
    Receiver filtered;
    Receiver plain;
    // Null drops the message and another pointer replaces it: 1 vanishes and 2 arrives as 20. The
    // plain subscription still sees 1 and 2, so the replacement must not touch the shared message.
    listen<Inform>(&filtered, filtered.callback(), [](const auto &inform) {
        auto other = std::make_shared<Inform>();
        other->sequence = inform->sequence * 10;
        return inform->sequence == 2 ? other : nullptr;
    });
    listen<Inform>(&plain, plain.callback(), nullptr);

    arrive(1);
    arrive(2);
    drain(&plain);

    EXPECT_EQ(filtered.seen, Sequences{20});
    EXPECT_EQ(plain.seen, (Sequences{1, 2}));
}

TEST(Listen, AOneShotEndsInsideItsCallbackButQueuedMessagesStillCome)
{
    Receiver receiver;
    // The callback needs the handle that listen() returns only after the callback was made, so
    // both share it through a pointer.
    const auto handle = std::make_shared<ListenHandle>();
    *handle = listen<JointClass>(&receiver, [&, handle](const auto &message) {
        handle->unsubscribe();
        EXPECT_TRUE(receiver.children().isEmpty());
        receiver.take(message);
    });

    arrive<JointClass>(1);
    // Both messages are queued before the first callback runs. Ending the subscription inside that
    // callback stops 3, but 2 was dispatched already and still comes.
    arrive<JointClass>(2);
    drain(&receiver);
    arrive<JointClass>(3);
    drain(&receiver);

    EXPECT_EQ(receiver.seen, (Sequences{1, 2}));
}

TEST(Listen, UnsubscribingFromAnotherThreadTakesEffectOnTheReceivers)
{
    Receiver receiver;
    const ListenHandle handle = listen<Inform>(&receiver, &Receiver::take);

    // The end waits for the receiver's thread to handle it, so 1 is still taken; after the first
    // drain the subscription is gone and 2 is not.
    std::thread([handle] { handle.unsubscribe(); }).join();
    arrive(1);
    drain(&receiver);
    arrive(2);
    drain(&receiver);

    EXPECT_EQ(receiver.seen, Sequences{1});
}

TEST(Listen, ASubscriptionFromAnotherThreadEndsWithItsReceiver)
{
    // With adopted the receiver's thread gets to run, and the subscription becomes a child of the
    // receiver; otherwise the receiver dies before that. Either way the filter may see the first
    // message only.
    for (const bool adopted : {true, false}) {
        auto receiver = std::make_unique<Receiver>();
        // Atomic because the filter runs during the dispatch on the proxy's thread, not on the
        // receiver's.
        std::atomic_int offered = 0;
        ListenHandle handle;
        std::thread([&] {
            handle = listen<Inform>(receiver.get(), receiver->callback(), [&](const auto &inform) {
                ++offered;
                return inform;
            });
        }).join();
        arrive(1);
        if (adopted) {
            drain(receiver.get());
            EXPECT_EQ(receiver->seen, Sequences{1});
            EXPECT_EQ(receiver->children().size(), 1);
        }

        receiver.reset();
        arrive(2);
        handle.unsubscribe();
        // With the receiver gone, draining another object of this thread gives anything still
        // queued a chance to run before the count is checked.
        QObject bystander;
        drain(&bystander);
        EXPECT_EQ(offered, 1);
    }
}

TEST(Listen, WithoutAnEventLoopTheCallIsDirectAndEndingWaitsForIt)
{
    const LogCapture log;
    QThread idle;
    QObject receiver;
    QSemaphore entered;
    std::atomic_bool finished = false;
    listen<Inform>(&receiver, [&](const auto &) {
        entered.release();
        std::this_thread::sleep_for(20ms);
        finished = true;
    });
    // The thread is never started, so a queued call would never run and the callback has to be
    // called directly.
    receiver.moveToThread(&idle);

    proxy().deliver(Inform());
    // No flush() here, as the dispatch is still inside the sleeping callback. Once the callback
    // has begun, endSubscriptions() must block until it is through, or finished would still be
    // false.
    entered.acquire();
    EXPECT_EQ(log.count("[Proxy] Warning: ListenSupport fallback to direct callback"), 1);
    endSubscriptions(&receiver);

    EXPECT_TRUE(finished);
}

TEST(Listen, ACallbackMayEndItsOwnSubscriptionOnTheDispatchingThread)
{
    Sequences seen;
    // The dispatch happens on this very thread, so unsubscribe() runs inside the call it would
    // otherwise wait for and must not block on itself. The subscription made in the callback must
    // miss the current message; otherwise seen would be {1, 2, 2}.
    std::thread([&] {
        QObject receiver;
        ListenHandle handle;
        handle = listen<Inform>(&receiver, [&](const auto &) {
            handle.unsubscribe();
            listen<Inform>(&receiver, [&](const auto &) { seen.push_back(2); });
            seen.push_back(1);
        });
        Callbackers::dispatch(std::make_shared<Inform>());
        Callbackers::dispatch(std::make_shared<Inform>());
    }).join();

    EXPECT_EQ(seen, (Sequences{1, 2}));
}

TEST(Listen, ReceiversComeAndGoUnderTraffic)
{
    // Declared before the receivers, so it keeps sending through every round and is stopped and
    // joined only at the end of the test.
    const std::jthread traffic([](const std::stop_token &stop) {
        while (!stop.stop_requested())
            arrive(1);
    });
    for (int round = 0; round < 200; ++round) {
        Receiver receiver;
        listen<Inform>(&receiver, &Receiver::take);
        ASSERT_TRUE(waitUntil([&] { return !receiver.seen.empty(); }));
        endSubscriptions(&receiver);
    }
}

class CourseNameTest : public testing::Test
{
protected:
    using Answers = std::vector<std::vector<quint64>>;

    void listenFor(const std::set<unsigned int> &requests)
    {
        listen<CourseNames>(&receiver, requests, [this](const auto &answer) { answers.push_back(answer); });
    }

    // Reads all kept answers afresh on each call, so a change to an answer that was delivered
    // earlier would show up here.
    Answers courseIds()
    {
        drain(&receiver);
        Answers ids;
        for (const auto &answer : answers) {
            ids.emplace_back();
            for (const auto &course : answer->getSuccessCourses())
                ids.back().push_back(course.courseId);
        }
        return ids;
    }

    QObject receiver;
    std::vector<std::shared_ptr<CourseNames>> answers;
};

TEST_F(CourseNameTest, CompletesWithTheLastPartOfEveryRequestAndNeverChangesADeliveredAnswer)
{
    listenFor({7, 9});
    arrivePart(7, 1, true);
    // Request 8 is not in the set and is ignored. After 9 has ended, 7 still owes its last part,
    // so there is no answer yet.
    arrivePart(8, 2, false);
    arrivePart(9, 3, false);
    EXPECT_TRUE(courseIds().empty());

    arrivePart(7, 4, false);
    // A part that comes after completion produces a second, longer answer, while the first one
    // must stay {1, 3, 4}.
    arrivePart(7, 5, false);
    EXPECT_EQ(courseIds(), (Answers{{1, 3, 4}, {1, 3, 4, 5}}));
}

TEST_F(CourseNameTest, AFailingPartCompletesAtOnceAndForGood)
{
    listenFor({7, 9});
    // The code 5 completes the answer although more is set and 9 has not replied; the later part
    // of 9 must not produce another answer.
    arrivePart(7, 1, true, 5);
    arrivePart(9, 2, false);

    ASSERT_EQ(courseIds(), Answers{{1}});
    EXPECT_EQ(answers[0]->GetResponseCode(), 5u);
}

TEST_F(CourseNameTest, WithoutRequestsEveryPartCompletes)
{
    listenFor({});
    // With an empty set there is no request to wait for, so even a part that announces more is an
    // answer of its own.
    arrivePart(3, 1, true);
    EXPECT_EQ(courseIds(), Answers{{1}});
}

} // namespace
