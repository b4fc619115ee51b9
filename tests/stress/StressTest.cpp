/*
 * Runs four rounds against a sandboxed server, each with a fresh chat engine, while several
 * threads send texts, one thread reads, and the in-class engine is created and released. A round
 * sets the server's answer, sends, waits until each local id has some outcome, and then releases
 * the engine. The record of outcomes outlives the engines, so a second outcome that arrives in a
 * later round still shows in the checks at the end. Last, one more engine looks the acknowledged
 * texts up again by local id.
 */
#include "IxoChatEngine/ChatEngine.h"
#include "IxoChatEngine/ChatInClassEngine.h"
#include "IxoChatEngine/ChatListDataWorker.h"
#include "IxoChatEngine/SensitiveChatManager.h"
#include "IxoChatEngine/TaskSyncManager.h"
#include "harness/LogCapture.h"
#include "harness/Printers.h"
#include "harness/SignalLog.h"
#include "platform/base/IxoTime.h"
#include "platform/contacts/ContactsEngine.h"
#include "platform/core/CoreEngine.h"
#include "platform/serverproxy/Codes.h"
#include "platform/serverproxy/GroupChatRequests.h"
#include "sandbox/Sandbox.h"
#include "sandbox/chat/LiveClasses.h"
#include "support/Intervals.h"

#include <gmock/gmock.h>

#include <map>
#include <mutex>
#include <thread>

using namespace IxoEngine;
using namespace Testing;
using namespace std::chrono_literals;

namespace {

// Four threads with 20 sends each make 80 texts a round, and 160 over the two rounds that are
// acknowledged.
constexpr int senderThreads = 4;
constexpr int sendsPerThread = 20;
constexpr int inClassCycles = 3;
constexpr int inClassTexts = 5;
constexpr ContactsInClassID lesson(7, 0, 77, 500);
/// How long a send waits for an answer.
constexpr std::chrono::milliseconds silence = 1h;

/// What the server does with the user's texts during one round.
enum class Answer {
    Acknowledge,
    Refuse,
    StaySilent
};

enum class Outcome {
    Success,
    Failure,
    Timeout
};

/// The outcomes of the chat engine's sends, by local id, over every instance of the engine.
class Outcomes
{
public:
    // The connections name no receiver object, so each lambda runs on whichever thread emits the
    // signal; that is why add() takes the mutex. Assigning m_connections forgets earlier
    // connections without cutting them, so stopListening() comes before listening to the next
    // engine.
    void listenTo(ChatEngine *engine)
    {
        m_connections = {
            QObject::connect(engine, &ChatEngine::msgSendSuccess,
                             [this](const ChatMsgPtr &msg) { add(msg, Outcome::Success); }),
            QObject::connect(engine, &ChatEngine::msgSendFailure,
                             [this](const ChatMsgPtr &msg) { add(msg, Outcome::Failure); }),
            QObject::connect(engine, &ChatEngine::msgSendTimeout,
                             [this](const ChatMsgPtr &msg) { add(msg, Outcome::Timeout); }),
        };
    }

    void stopListening()
    {
        for (const auto &connection : m_connections)
            QObject::disconnect(connection);
        m_connections.clear();
    }

    // Returns a copy made under the lock, and an empty list for an id that has had no outcome.
    std::vector<Outcome> of(quint64 localId) const
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_outcomes.find(localId);
        return found == m_outcomes.end() ? std::vector<Outcome>() : found->second;
    }

    // One outcome per id is enough here, as this only ends the waiting; that there was exactly one
    // is checked after the last round. An empty list of ids counts as ended.
    bool allEnded(const std::vector<quint64> &localIds) const
    {
        const std::lock_guard lock(m_mutex);
        return std::all_of(localIds.begin(), localIds.end(),
                           [this](quint64 id) { return m_outcomes.count(id) != 0; });
    }

private:
    void add(const ChatMsgPtr &msg, Outcome outcome)
    {
        const std::lock_guard lock(m_mutex);
        // Appends instead of overwriting, so that a text reported twice keeps both outcomes.
        m_outcomes[msg->localID()].push_back(outcome);
    }

    mutable std::mutex m_mutex;
    std::map<quint64, std::vector<Outcome>> m_outcomes;
    std::vector<QMetaObject::Connection> m_connections;
};

class Stress : public testing::Test
{
protected:
    Stress()
    {
        // However slow the machine, nothing times out by itself: the silent round moves the clock on.
        IxoChatEngine::intervals().sendTimeout = silence;
        // Short periods let the engine's periodic work run many times within a round.
        IxoChatEngine::intervals().sweep = 20ms;
        IxoChatEngine::intervals().holeCheck = 20ms;
        IxoChatEngine::intervals().batchPause = 1ms;
        CoreEngine::instance()->setSettingValue("userGuidance", true);
        for (quint64 id = 600; id < 605; ++id)
            groups.push_back(Sandbox::Sandbox::addGroup(id, QStringLiteral("Group %1").arg(id)));
    }

    // The body runs before the members are destroyed, so the engines are gone while the sandbox
    // and its server still exist. The intervals are reset only after the last engine that could
    // read them.
    ~Stress() override
    {
        ChatListDataWorker::release();
        ChatInClassEngine::release();
        ChatEngine::release();
        IxoChatEngine::intervals() = {};
    }

    void startChatEngine()
    {
        ChatEngine *engine = ChatEngine::instance();
        // Listening starts before init(), so outcomes signalled from then on are recorded too.
        outcomes.listenTo(engine);
        engine->init();
        engine->request();
    }

    // The list worker goes before the chat engine. Listening also stops before the engine is
    // released, so whatever it signals while shutting down is not recorded as an outcome.
    void stopChatEngine()
    {
        ChatListDataWorker::release();
        outcomes.stopListening();
        ChatEngine::release();
    }

    void answer(Answer how)
    {
        // Undoes the previous round's setting. Acknowledge needs nothing more, while the other two
        // answers are set on top, and for ChatInGroup only.
        sandbox.server().restore();
        if (how == Answer::Refuse)
            sandbox.server().refuse<ChatInGroup>(ResponseCode::MemberMuted);
        else if (how == Answer::StaySilent)
            sandbox.server().staySilent<ChatInGroup>();
    }

    /// Texts from several threads at once; returns their local ids.
    std::vector<quint64> sendFromThreads(int round)
    {
        std::mutex mutex;
        std::vector<quint64> localIds;
        std::vector<std::thread> threads;
        for (int t = 0; t < senderThreads; ++t) {
            // The thread number is captured by value because the loop changes it while the thread
            // runs. The other captures are references to locals, which stay valid because the
            // threads are joined before the function returns.
            threads.emplace_back([&, t] {
                for (int i = 0; i < sendsPerThread; ++i) {
                    quint64 localId = 0;
                    // Spreads the senders over the five groups: thread 3 starts at index 3, then
                    // goes to 4, 0, 1 and so on. At the same step the four threads aim at
                    // different groups, and each thread sends four texts to every group.
                    const ClusterID &target = groups[(t + i) % groups.size()];
                    ChatEngine::instance()->sentTextChatMsg(
                        target, QStringLiteral("round %1, thread %2, text %3").arg(round).arg(t).arg(i), {},
                        0, {}, &localId);
                    // Taken only after the send, so the lock guards the list of ids without making
                    // the sends themselves take turns.
                    const std::lock_guard lock(mutex);
                    localIds.push_back(localId);
                }
            });
        }
        // Readers beside the senders: the list view, and the managers' counts.
        threads.emplace_back([this] {
            for (int i = 0; i < sendsPerThread; ++i) {
                ChatListDataWorker::instance()->requestDataRange({0, 50, false});
                // Queued to the worker's own thread, because the test ends by checking that no
                // warning about calls off that thread was logged.
                QMetaObject::invokeMethod(ChatListDataWorker::instance(), &ChatListDataWorker::getTotalCount,
                                          Qt::QueuedConnection);
                TaskSyncManager::instance()->queryTaskNum(groups);
                int infoType = 0;
                SensitiveChatManager::instance().hasSensitiveInfo(0, groups.front(), infoType);
                std::this_thread::sleep_for(1ms);
            }
        });
        // The in-class engine comes and goes meanwhile; the first of its lives sees its texts through.
        for (int cycle = 0; cycle < inClassCycles; ++cycle) {
            ChatInClassEngine *inClass = ChatInClassEngine::instance();
            // Attached before the first text is sent, so no success can slip by unseen.
            const SignalLog delivered(inClass, &ChatInClassEngine::msgSendSuccess);
            inClass->initFileTransfer();
            for (int i = 0; i < inClassTexts; ++i)
                inClass->sendTextMsgInClass(lesson, uint(IxoTime::getSecsSinceEpoch()),
                                            QStringLiteral("in class %1").arg(i), QStringLiteral("Algebra"));
            // The later two cycles release the engine right after sending, whether or not the
            // texts have been answered. Waiting works in the refusing and silent rounds as well,
            // since those settings concern ChatInGroup alone.
            if (cycle == 0) {
                EXPECT_TRUE(delivered.waitFor(inClassTexts));
            }
            ChatInClassEngine::release();
        }
        for (auto &thread : threads)
            thread.join();
        return localIds;
    }

    Sandbox::Sandbox sandbox;
    Sandbox::LiveClasses classes{sandbox.server(), sandbox.web()};
    LogCapture log;
    std::vector<ClusterID> groups;
    Outcomes outcomes;
};

TEST_F(Stress, EverySendEndsOnceWhileEnginesComeAndGoAndWhatWasAcknowledgedStays)
{
    const std::vector<Answer> rounds = {Answer::Acknowledge, Answer::Refuse, Answer::StaySilent,
                                        Answer::Acknowledge};
    std::map<quint64, Answer> sent;

    for (size_t round = 0; round < rounds.size(); ++round) {
        startChatEngine();
        ContactsEngine::instance()->completeSync();
        ChatListDataWorker::instance();
        // Set before any sender starts, so all group texts of a round meet the same answer.
        answer(rounds[round]);

        const std::vector<quint64> localIds = sendFromThreads(int(round));
        ASSERT_EQ(localIds.size(), size_t(senderThreads * sendsPerThread));
        // All sends have been made by now. Moving the clock two hours on exceeds the one-hour send
        // timeout, so the unanswered texts become overdue without a real wait.
        if (rounds[round] == Answer::StaySilent)
            IxoTime::setOffset(2 * silence);
        ASSERT_TRUE(waitUntil([&] { return outcomes.allEnded(localIds); })) << "round " << round;
        // Puts the clock back so that the next round's sends start from the real time.
        IxoTime::setOffset({});
        for (quint64 localId : localIds) {
            // The sender starts with 0, so any other value shows that the engine wrote an id.
            ASSERT_NE(localId, 0U);
            sent[localId] = rounds[round];
        }
        stopChatEngine();
    }

    const std::map<Answer, Outcome> expected = {{Answer::Acknowledge, Outcome::Success},
                                                {Answer::Refuse, Outcome::Failure},
                                                {Answer::StaySilent, Outcome::Timeout}};
    // The list must hold exactly the one expected outcome: a missing, a different or a second one
    // fails. This runs after all rounds, so late repeats are included.
    for (const auto &[localId, how] : sent)
        EXPECT_THAT(outcomes.of(localId), testing::ElementsAre(expected.at(how))) << localId;

    // After a restart, each acknowledged text is stored as sent, with the server's id.
    sandbox.server().restore();
    ChatEngine *engine = ChatEngine::instance();
    engine->init();
    int acknowledged = 0;
    for (const auto &[localId, how] : sent) {
        if (how != Answer::Acknowledge)
            continue;
        ChatMsgPtr stored;
        bool found = false;
        // The group of each text was not noted, so all are tried. Once one has the text, the short
        // circuit skips further lookups and leaves the stored message as it is.
        for (const ClusterID &group : groups)
            found = found || engine->getChatMsgByLocalID(group, localId, stored);
        ASSERT_TRUE(found) << localId;
        EXPECT_EQ(stored->sentStatus(), SentStatus::Sent);
        EXPECT_NE(stored->msgID(), 0U);
        ++acknowledged;
    }
    // Comes to 160. Two acknowledged texts with the same local id would share one entry in the map
    // and bring the count below that.
    EXPECT_EQ(acknowledged, 2 * senderThreads * sendsPerThread);
    EXPECT_THAT(log.qtWarnings(), testing::IsEmpty());
    EXPECT_EQ(log.warningCount(QStringLiteral("was called off the worker's thread")), 0);
}

} // namespace
