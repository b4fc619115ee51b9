// A randomized soak: host threads call the public slots of both engines while the server answers at random,
// and a small model of what was accepted, sent and answered judges how every send ended.
//
//     IXO_SOAK_SECONDS=300 IXO_SOAK_SEED=42 build/sanitize/bin/test_stress --gtest_filter='Soak.*'
//
// The seed fixes what each host thread and the server choose; how the threads interleave differs from run to
// run, so a seed finds the same kinds of fault again, under other local ids.
#include "IxoChatEngine/ChatEngine.h"
#include "IxoChatEngine/ChatInClassEngine.h"
#include "harness/Printers.h"
#include "harness/Wait.h"
#include "platform/base/IxoTime.h"
#include "platform/common/ChatInClassMessage.h"
#include "platform/contacts/ContactsEngine.h"
#include "platform/core/CoreEngine.h"
#include "platform/serverproxy/Codes.h"
#include "platform/serverproxy/GroupChatMessages.h"
#include "platform/serverproxy/GroupChatRequests.h"
#include "platform/serverproxy/InClassMessages.h"
#include "sandbox/Sandbox.h"
#include "sandbox/chat/LiveClasses.h"
#include "support/Intervals.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

using namespace IxoEngine;
using namespace Testing;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int hostThreads = 4;
constexpr std::chrono::seconds defaultLength{3};
constexpr ContactsInClassID lesson(7, 0, 77, 500);
/// Short, so that many sends time out, and late answers come after it.
constexpr std::chrono::milliseconds sendTimeout{400};
/// The longest that a late answer is held back.
constexpr std::chrono::milliseconds lateness = 2 * sendTimeout;
/// What a host may keep in mind of its messages, to act on them again.
constexpr std::size_t rememberedMessages = 200;
/// How the chat server numbers its answers: the transport sequence that an acknowledgement carries. The soak
/// runs the first four.
using Numbering = Sandbox::ChatServer::AnswerSequence;

const char *nameOf(Numbering numbering)
{
    static const char *const names[] = {"echoed", "none", "own from 1", "one for all"};
    return names[int(numbering)];
}

/// What a failure shows: of each failed check so many local ids, of each host its last slots.
constexpr std::size_t shownExamples = 3;
constexpr qsizetype shownSlots = 60;

quint64 environmentNumber(const char *name, quint64 fallback)
{
    bool isNumber = false;
    const quint64 value = qEnvironmentVariable(name).toULongLong(&isNumber);
    return isNumber ? value : fallback;
}

enum class Engine {
    Chat,
    InClass
};

enum class End {
    Success,
    Failure,
    Timeout,
    TransferFailed
};

const char *nameOf(End end)
{
    switch (end) {
    case End::Success:
        return "success";
    case End::Failure:
        return "failure";
    case End::Timeout:
        return "timeout";
    case End::TransferFailed:
        return "transfer failed";
    }
    return "?";
}

/// What the host and the server saw of each send, by engine and local id. Any thread.
class Model
{
public:
    using Key = std::pair<Engine, quint64>;

    /// Without the request's sequence in the chat server's answers, the answers to two operations on one
    /// message that wait together are told apart only by their order, which late answers break: the chat
    /// engine's operations are then not judged.
    explicit Model(Numbering numbering) : m_judgesChatOperations(numbering == Numbering::Echo) {}

    /// What the server was asked to do with a message.
    enum class Request {
        None,
        Send,
        Recall,
        HideOrShow,
        Pin
    };

    static const char *requestName(Request kind)
    {
        static const char *const names[] = {"unknown", "send", "recall", "hide or show", "pin"};
        return names[int(kind)];
    }

    /// A slot accepted a send or resend of the message.
    void accepted(Key key, const QString &call)
    {
        note(key, call + " accepted", [](Send &s) { ++s.accepted; });
    }
    /// \a answerId is the id that a success gave the message.
    /// A failed transfer ends a send only while one is open: downloads and saves of a failed message, or of
    /// a copy that says it failed, report through the same signal. A message whose send slot has not
    /// returned yet has its first send open. Returns whether it counts as an end.
    bool ended(Key key, End end, const QString &how, quint64 answerId = 0)
    {
        const std::lock_guard lock(m_mutex);
        Send &send = m_sends[key];
        if (end == End::TransferFailed
            && int(send.ends.size()) + send.cancels >= std::max(send.accepted, 1)) {
            send.history.push_back(how + QStringLiteral(", of no open send"));
            return false;
        }
        QString line = how;
        Request kind = Request::None;
        if (end == End::Success) {
            const auto found = m_answers.find({key.first, answerId});
            kind = found == m_answers.end() ? Request::None : found->second.kind;
            line += QStringLiteral(", with the id of the %1 answer %2")
                        .arg(QLatin1String(requestName(kind)))
                        .arg(answerId);
        }
        send.ends.push_back({end, kind, answerId});
        send.history.push_back(line);
        return true;
    }
    /// The host's resend was accepted although the message was stored as sent, with its server id.
    void resentWhileSent(Key key)
    {
        note(key, "(it was stored as sent when resent)", [](Send &s) { ++s.resentWhileSent; });
    }
    /// The host's resend was accepted; a message that the host has seen delivered never goes out again,
    /// whatever copy it is resent from.
    /// \a wasDelivered tells whether the host had seen it delivered before it called.
    void acceptedResend(Key key, const QString &call, bool wasDelivered)
    {
        note(key, call + " accepted", [wasDelivered](Send &s) {
            ++s.accepted;
            if (wasDelivered)
                ++s.resentAfterDelivery;
        });
    }
    bool isDelivered(Key key) const
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_sends.find(key);
        return found != m_sends.end() && found->second.isDelivered();
    }
    /// A receiver of the message's own showing resent it at once, while its send had not left yet.
    void resentWhileShown(Key key)
    {
        note(key, "(resent while it was being shown)", [](Send &s) { ++s.resentWhileShown; });
    }
    /// How the store holds the message once everything has settled.
    void stored(Key key, int sentStatus, quint64 msgId)
    {
        note(key, QStringLiteral("stored at the end: status %1, id %2").arg(sentStatus).arg(msgId),
             [&](Send &s) {
                 if (!s.isDelivered())
                     return;
                 const bool isOneOfItsIds = std::any_of(s.ends.begin(), s.ends.end(), [&](const Ending &e) {
                     return e.end == End::Success && e.answerId == msgId;
                 });
                 s.isStoredAsUnsent = sentStatus != int(SentStatus::Sent) || !isOneOfItsIds;
             });
    }
    /// The messages that the host has seen delivered.
    std::vector<Key> delivered() const
    {
        const std::lock_guard lock(m_mutex);
        std::vector<Key> keys;
        for (const auto &[key, send] : m_sends) {
            if (send.isDelivered())
                keys.push_back(key);
        }
        return keys;
    }
    /// The host cancelled a transfer of the message; that send may end there.
    void cancelled(Key key)
    {
        note(key, "closeSendFileTask cancelled", [](Send &s) { ++s.cancels; });
    }
    /// A request about the message reached the server, which will do with it as \a fate says.
    void requested(Key key, Request kind, const QString &fate)
    {
        if (key.first == Engine::InClass && kind == Request::Send)
            newInClassSend(key.second);
        note(key, QStringLiteral("server: %1 request, %2").arg(QLatin1String(requestName(kind)), fate),
             [kind](Send &s) { s.requests += kind == Request::Send ? 1 : 0; });
    }
    /// The server is about to answer a request about the message; \a answerId is the server id the answer
    /// gives, or its main id in class.
    void answered(Key key, Request kind, quint64 answerId, bool isSuccess)
    {
        const std::lock_guard lock(m_mutex);
        m_answers[{key.first, answerId}] = {kind, key.second};
        Send &send = m_sends[key];
        if (kind == Request::Send)
            ++(isSuccess ? send.acks : send.sendRefusals);
        else if (kind != Request::Pin && isSuccess)
            ++send.operationAnswers;
    }
    /// The host is about to recall, hide or show the in-class message: its request's tag is \a mainId.
    void aimInClass(quint64 localId, quint64 mainId)
    {
        const std::lock_guard lock(m_mutex);
        m_inClassTargets[mainId].push_back(localId);
    }
    /// The local id of the message that a recall, hide or show with \a tag is about.
    quint64 inClassTarget(quint64 tag)
    {
        const std::lock_guard lock(m_mutex);
        std::deque<quint64> &targets = m_inClassTargets[tag];
        if (targets.empty())
            return tag;
        const quint64 localId = targets.front();
        targets.pop_front();
        return localId;
    }
    /// The engine reports that the user's recall, hide or show of the message was carried out.
    void operationDone(Key key, const QString &signal)
    {
        note(key, QStringLiteral("engine: %1").arg(signal), [](Send &s) { ++s.operationsDone; });
    }
    /// Something else happened to the message: an operation, or an answer to one.
    void happened(Key key, const QString &what)
    {
        note(key, what, [](Send &) {});
    }

    int endCount() const
    {
        const std::lock_guard lock(m_mutex);
        int count = 0;
        for (const auto &entry : m_sends)
            count += int(entry.second.ends.size());
        return count;
    }

    /// Whether every accepted send has ended, or its transfer was cancelled.
    bool allEnded() const
    {
        const std::lock_guard lock(m_mutex);
        return std::all_of(m_sends.begin(), m_sends.end(), [](const auto &entry) {
            const Send &send = entry.second;
            return int(send.ends.size()) + send.cancels >= send.accepted;
        });
    }

    int inClassSendTags() const
    {
        const std::lock_guard lock(m_mutex);
        return int(std::count_if(m_sends.begin(), m_sends.end(), [](const auto &entry) {
            return entry.first.first == Engine::InClass && entry.second.firstSeen;
        }));
    }

    /// The first request with a tag that the host has not sent before is a new in-class send.
    void newInClassSend(quint64 localId)
    {
        const std::lock_guard lock(m_mutex);
        Send &send = m_sends[{Engine::InClass, localId}];
        if (send.firstSeen || send.accepted > 0)
            return;
        send.firstSeen = true;
        ++send.accepted;
        send.history.push_back("sendTextMsgInClass accepted (seen at the server)");
    }

    /// The faults that the oracle finds, by check and engine: each names the local id and its history.
    std::map<std::string, std::map<Engine, std::vector<std::string>>> faults() const
    {
        const std::lock_guard lock(m_mutex);
        std::map<std::string, std::map<Engine, std::vector<std::string>>> found;
        for (const auto &[key, send] : m_sends) {
            for (const char *check : checksFailedBy(key.first, send, m_judgesChatOperations)) {
                QString text =
                    QStringLiteral("%1 local id %2:")
                        .arg(QLatin1String(key.first == Engine::Chat ? "ChatEngine" : "ChatInClassEngine"))
                        .arg(key.second);
                for (const QString &line : send.history)
                    text += QStringLiteral("\n      ") + line;
                found[check][key.first].push_back(text.toStdString());
            }
        }
        return found;
    }

    /// How many sends were accepted, and how they ended.
    std::string summary() const
    {
        const std::lock_guard lock(m_mutex);
        int accepted = 0;
        std::map<std::string, int> ends;
        for (const auto &[key, send] : m_sends) {
            accepted += send.accepted;
            for (const Ending &ending : send.ends)
                ++ends[nameOf(ending.end)];
        }
        std::string text =
            std::to_string(m_sends.size()) + " messages, " + std::to_string(accepted) + " sends accepted";
        for (const auto &[name, count] : ends)
            text += ", " + std::to_string(count) + " " + name;
        return text;
    }

private:
    struct Answer
    {
        Request kind = Request::None;
        quint64 localId = 0;
    };

    struct Ending
    {
        End end;
        /// For a success: the request whose answer gave the message its id.
        Request answer = Request::None;
        quint64 answerId = 0;
    };

    struct Send
    {
        int accepted = 0;
        int cancels = 0;
        int requests = 0;
        int acks = 0;
        int sendRefusals = 0;
        int resentWhileSent = 0;
        int resentAfterDelivery = 0;
        int resentWhileShown = 0;
        bool isStoredAsUnsent = false;
        int operationAnswers = 0;
        int operationsDone = 0;
        bool firstSeen = false;
        std::vector<Ending> ends;
        QStringList history;

        bool isDelivered() const
        {
            return std::any_of(ends.begin(), ends.end(),
                               [](const Ending &e) { return e.end == End::Success; });
        }
    };

    template <typename Change>
    void note(Key key, const QString &line, Change change)
    {
        const std::lock_guard lock(m_mutex);
        Send &send = m_sends[key];
        change(send);
        send.history.push_back(line);
    }

    /// The oracle. The first checks name ends that come from the wrong answer; "ends-twice" counts the ends
    /// that none of them explains. A chat send that timed out may still be revived by a late answer: each
    /// time-out allows one success more. An in-class send has no such revival.
    static std::vector<const char *> checksFailedBy(Engine engine, const Send &send,
                                                    bool judgesChatOperations)
    {
        int fromOperations = 0;
        int repeated = 0;
        int unknown = 0;
        int failures = 0;
        int revivals = 0;
        int timeouts = 0;
        std::set<quint64> successIds;
        for (const Ending &ending : send.ends) {
            if (ending.end == End::Failure)
                ++failures;
            if (ending.end == End::Timeout)
                ++timeouts;
            if (ending.end != End::Success)
                continue;
            if (ending.answer == Request::None) {
                ++unknown;
            } else if (ending.answer != Request::Send) {
                ++fromOperations;
            } else if (!successIds.insert(ending.answerId).second) {
                ++repeated;
            } else if (engine == Engine::Chat && revivals < timeouts) {
                ++revivals;
            }
        }
        const int failuresFromOperations = std::max(0, failures - send.sendRefusals);
        const int unexplained =
            int(send.ends.size()) - fromOperations - repeated - failuresFromOperations - revivals;

        std::vector<const char *> failed;
        if (fromOperations > 0)
            failed.push_back("success-from-an-operation-answer");
        if (failuresFromOperations > 0)
            failed.push_back("failure-from-an-operation-answer");
        if (repeated > 0)
            failed.push_back("second-success-from-one-answer");
        if (unknown > 0)
            failed.push_back("success-without-acknowledgement");
        if (send.resentWhileSent > 0)
            failed.push_back("resend-of-a-sent-message");
        if (send.resentAfterDelivery > 0)
            failed.push_back("resend-of-a-delivered-message");
        if (send.resentWhileShown > 0)
            failed.push_back("resend-while-it-is-shown");
        if (send.isStoredAsUnsent)
            failed.push_back("delivered-but-stored-otherwise");
        if (send.operationsDone > send.operationAnswers
            && (engine == Engine::InClass || judgesChatOperations))
            failed.push_back("operation-done-without-its-answer");
        if (send.requests > send.accepted)
            failed.push_back("sent-more-than-accepted");
        if (unexplained > send.accepted)
            failed.push_back("ends-twice");
        if (int(send.ends.size()) + send.cancels < send.accepted)
            failed.push_back("never-ends");
        return failed;
    }

    const bool m_judgesChatOperations;
    mutable std::mutex m_mutex;
    std::map<Key, Send> m_sends;
    /// Each answer by the id that it gives, with the local id of the message it is about.
    std::map<Key, Answer> m_answers;
    std::map<quint64, std::deque<quint64>> m_inClassTargets;
};

/// The chat server's answers to the user's requests, chosen at random for each request.
class Server
{
public:
    enum class Fate {
        Acknowledge,
        Refuse,
        StaySilent,
        AnswerLate,
        AnswerTwice,
    };

    Server(Sandbox::ChatServer &switchboard, Model &model, quint64 seed, Numbering numbering)
        : m_model(model),
          m_random(seed),
          m_server(switchboard)
    {
        switchboard.answerWith(numbering);
        answerChat<ChatInGroup>(switchboard, Model::Request::Send);
        answerChat<ChatEmoteInGroup>(switchboard, Model::Request::Send);
        answerChat<RichTextChatMsg>(switchboard, Model::Request::Send);
        answerChat<CancelChatInGroup>(switchboard, Model::Request::Recall);
        answerChat<ChatHideShow>(switchboard, Model::Request::HideOrShow);
        answerChat<SetChatOnTop>(switchboard, Model::Request::Pin);
        answerInClass<ReadableChatInClass>(switchboard, Model::Request::Send);
        answerInClass<RecallChatInClass>(switchboard, Model::Request::Recall);
        answerInClass<HideRecoverChatInClass>(switchboard, Model::Request::HideOrShow);
        m_postman = std::thread([this] { deliverLateAnswers(); });
    }

    ~Server()
    {
        stop();
        m_postman.join();
    }

    /// From now on every request is acknowledged at once, and the late answers go out now.
    void calmDown()
    {
        std::unique_lock lock(m_mutex);
        m_calm = true;
        const auto late = std::exchange(m_late, {});
        lock.unlock();
        for (const auto &answer : late)
            answer.deliver();
    }

private:
    struct LateAnswer
    {
        Clock::time_point due;
        std::function<void()> deliver;
    };

    Fate pick()
    {
        const std::lock_guard lock(m_mutex);
        if (m_calm)
            return Fate::Acknowledge;
        static const std::discrete_distribution<int> weights{50, 12, 12, 16, 10};
        auto distribution = weights;
        return Fate(distribution(m_random));
    }

    /// Gives \a deliver(code, copies) the answer that \a fate says, now or later.
    void carryOut(Fate fate, const std::function<void(quint32, int)> &deliver)
    {
        switch (fate) {
        case Fate::Acknowledge:
            deliver(ResponseCode::Success, 1);
            break;
        case Fate::Refuse:
            deliver(ResponseCode::MemberMuted, 1);
            break;
        case Fate::StaySilent:
            break;
        case Fate::AnswerLate: {
            const std::lock_guard lock(m_mutex);
            const auto delay = std::uniform_int_distribution<int>(0, int(lateness.count()))(m_random);
            m_late.push_back({Clock::now() + std::chrono::milliseconds(delay),
                              [deliver] { deliver(ResponseCode::Success, 1); }});
            break;
        }
        case Fate::AnswerTwice:
            deliver(ResponseCode::Success, 2);
            break;
        }
    }

    static QString describe(Fate fate)
    {
        static const char *const names[] = {"acknowledged", "refused (muted)", "left unanswered",
                                            "answered late", "answered twice"};
        return QLatin1String(names[int(fate)]);
    }

    /// Tells the model of an answer before the engine can hear it, then sends it \a copies times.
    template <typename Answer>
    void send(const Answer &answer, Model::Key key, Model::Request kind, quint64 answerId, quint32 code,
              int copies)
    {
        m_model.answered(key, kind, answerId, code == ResponseCode::Success);
        for (int copy = 0; copy < copies; ++copy)
            Sandbox::Switchboard::deliver(answer);
    }

    template <typename Request>
    void answerChat(Sandbox::Switchboard &switchboard, Model::Request kind)
    {
        switchboard.handle<Request>([this, kind](const Request &request) {
            const Fate fate = pick();
            const Model::Key key{Engine::Chat, request.chatSequence};
            m_model.requested(key, kind, describe(fate));
            carryOut(fate, [this, request, key, kind](quint32 code, int copies) {
                GroupChatRecvAckResponse ack;
                ack.clusterId = request.clusterId;
                ack.clusterType = request.clusterType;
                ack.msgId = ++m_lastMsgId;
                ack.timestamp = quint32(IxoTime::getSecsSinceEpoch());
                ack.sequence = m_server.answerSequenceFor(request);
                ack.chatSequence = request.chatSequence;
                ack.chatRspCode = code;
                send(ack, key, kind, ack.msgId, code, copies);
            });
        });
    }

    template <typename Request>
    void answerInClass(Sandbox::Switchboard &switchboard, Model::Request kind)
    {
        switchboard.handle<Request>([this, kind](const Request &request) {
            const Fate fate = pick();
            const Model::Key key{Engine::InClass, kind == Model::Request::Send
                                                      ? request.tag
                                                      : m_model.inClassTarget(request.tag)};
            m_model.requested(key, kind, describe(fate));
            carryOut(fate, [this, request, key, kind](quint32 code, int copies) {
                AckChatInClassResponse ack;
                ack.courseId = request.courseId;
                ack.schoolId = request.schoolId;
                ack.classId = request.classId;
                // Main ids count from 1 within a class, as local ids do within a process.
                ack.mainId = ack.subId = ++m_lastMainId;
                ack.time = quint32(IxoTime::getSecsSinceEpoch());
                ack.sourceUid = CoreEngine::instance()->getCurrentUid();
                // A recall's tag is its target's main id and a send's its local id, which both count from 1:
                // without the request's sequence the two can't be told apart.
                ack.sequence = request.GetSequence();
                ack.tag = request.tag;
                ack.responseCode = code;
                send(ack, key, kind, ack.mainId, code, copies);
            });
        });
    }

    void deliverLateAnswers()
    {
        std::unique_lock lock(m_mutex);
        while (!m_stopping) {
            const auto now = Clock::now();
            std::vector<std::function<void()>> due;
            for (auto it = m_late.begin(); it != m_late.end();) {
                if (it->due <= now) {
                    due.push_back(std::move(it->deliver));
                    it = m_late.erase(it);
                } else {
                    ++it;
                }
            }
            lock.unlock();
            for (const auto &deliver : due)
                deliver();
            std::this_thread::sleep_for(5ms);
            lock.lock();
        }
    }

    void stop()
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }

    Model &m_model;
    std::mutex m_mutex;
    std::mt19937_64 m_random;
    std::deque<LateAnswer> m_late;
    bool m_calm = false;
    bool m_stopping = false;
    std::atomic<quint64> m_lastMsgId{1'000'000};
    std::atomic<quint32> m_lastMainId{0};
    Sandbox::ChatServer &m_server;
    std::thread m_postman;
};

/// What a send slot returned, and the local id that it reported, if any.
using SendResult = std::pair<int, quint64>;
/// closeSendFileTask() for a null message, and for one without a transfer.
constexpr int refused = -1;
constexpr int noTransferTask = 100;

/// Set while a host thread is in a send slot: the message that the slot shows on this thread is its own.
thread_local quint64 *t_shownLocalId = nullptr;

class Soak : public testing::Test
{
protected:
    Soak()
    {
        IxoChatEngine::intervals().sendTimeout = sendTimeout;
        IxoChatEngine::intervals().sweep = 50ms;
        IxoChatEngine::intervals().holeCheck = 20ms;
        IxoChatEngine::intervals().batchPause = 1ms;
        for (quint64 id = 700; id < 704; ++id)
            groups.push_back(Sandbox::Sandbox::addGroup(id, QStringLiteral("Group %1").arg(id)));
        shown = groups.front();
        QImage image(QSize(64, 48), QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        picture = files.filePath("picture.png");
        image.save(picture);
        QFile file(files.filePath("notes.txt"));
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(64 * 1024, 'n'));
        document = file.fileName();
        homework = sandbox.web().disk().addFile(QStringLiteral("unit 3"), "tasks");
    }

    ~Soak() override
    {
        ChatInClassEngine::release();
        ChatEngine::release();
        IxoChatEngine::intervals() = {};
        IxoTime::setOffset({});
    }

    void start()
    {
        chat = ChatEngine::instance();
        chat->init();
        chat->request();
        ContactsEngine::instance()->completeSync();
        inClass = ChatInClassEngine::instance();
        listen();
        chat->floatChatWith(shown);
    }

    void listen()
    {
        const auto own = [](const ChatMsgPtr &msg) {
            return msg && msg->talkerUID() == CoreEngine::instance()->getCurrentUid();
        };
        const auto shown = [own](const ChatMsgPtr &msg) {
            if (t_shownLocalId && *t_shownLocalId == 0 && own(msg))
                *t_shownLocalId = msg->localID();
        };
        QObject::connect(chat, &ChatEngine::receiveChatMsg, [this, own, shown](const ChatMsgPtr &msg) {
            shown(msg);
            if (!own(msg))
                return;
            holdCopy(msg);
            // A host that retries the moment its own message shows: the message is on its way already.
            if (t_shownLocalId && *t_shownLocalId == msg->localID()
                && msg->sentStatus() == SentStatus::Sending && resendInsideEnds.load() && engineChance()) {
                ChatMsgPtr again = msg;
                if (chat->resendMsg(again) >= 0) {
                    model.accepted({Engine::Chat, msg->localID()},
                                   QStringLiteral("resendMsg inside its showing"));
                    model.resentWhileShown({Engine::Chat, msg->localID()});
                }
            }
        });
        QObject::connect(chat, &ChatEngine::updateTransferStatus, [this, own, shown](const ChatMsgPtr &msg) {
            shown(msg);
            ChatMsgPtr stored;
            if (own(msg) && msg->sentStatus() == SentStatus::Failed
                && chat->getBizChatMsgByLocalID(msg->clusterID(), msg->localID(), stored)
                && stored->sentStatus() == SentStatus::Failed)
                endChat(msg, End::TransferFailed, "updateTransferStatus failed");
        });
        QObject::connect(chat, &ChatEngine::msgSendSuccess, [this](const ChatMsgPtr &msg) {
            endChat(msg, End::Success, "msgSendSuccess", msg->msgID());
            holdCopy(msg);
        });
        QObject::connect(chat, &ChatEngine::msgSendFailure,
                         [this](const ChatMsgPtr &msg) { endChat(msg, End::Failure, "msgSendFailure"); });
        QObject::connect(chat, &ChatEngine::msgSendTimeout,
                         [this](const ChatMsgPtr &msg) { endChat(msg, End::Timeout, "msgSendTimeout"); });

        const auto chatOperation = [this](const char *signal) {
            return [this, signal](const ChatMsgPtr &msg) {
                model.operationDone({Engine::Chat, msg->localID()}, QLatin1String(signal));
            };
        };
        QObject::connect(chat, &ChatEngine::undoChatMsg, chatOperation("undoChatMsg"));
        QObject::connect(chat, &ChatEngine::shieldingChatMsg, chatOperation("shieldingChatMsg"));
        QObject::connect(chat, &ChatEngine::recoverChatMsg, chatOperation("recoverChatMsg"));
        const auto inClassOperation = [this](const char *signal) {
            return [this, signal](const ChatInClassMessagePtr &msg) {
                model.operationDone({Engine::InClass, msg->id()}, QLatin1String(signal));
            };
        };
        QObject::connect(inClass, &ChatInClassEngine::recallChatMsg, inClassOperation("recallChatMsg"));
        QObject::connect(inClass, &ChatInClassEngine::deleteChatMsg, inClassOperation("deleteChatMsg"));
        QObject::connect(inClass, &ChatInClassEngine::recoverChatMsg, inClassOperation("recoverChatMsg"));

        QObject::connect(inClass, &ChatInClassEngine::msgSendSuccess,
                         [this](const ChatInClassMessagePtr &msg, qulonglong localId, uint mainId) {
                             endInClass(msg, localId, End::Success, "msgSendSuccess", mainId);
                         });
        QObject::connect(inClass, &ChatInClassEngine::msgSendTimeout,
                         [this](const ChatInClassMessagePtr &msg, qulonglong localId) {
                             endInClass(msg, localId, End::Timeout, "msgSendTimeout");
                         });
        QObject::connect(inClass, &ChatInClassEngine::receiveMsgInClass,
                         [this](const std::vector<ChatInClassMessagePtr> &msgs) {
                             for (const auto &msg : msgs) {
                                 if (!msg || msg->senderUid() != CoreEngine::instance()->getCurrentUid())
                                     continue;
                                 rememberInClass(msg);
                             }
                         });
    }

    /// An end as the engine's thread hears it; now and then the host resends from inside the signal.
    void endChat(const ChatMsgPtr &msg, End end, const char *signal, quint64 answerId = 0)
    {
        if (!model.ended({Engine::Chat, msg->localID()}, end,
                         QStringLiteral("engine: %1").arg(QLatin1String(signal)), answerId))
            return;
        if (resendInsideEnds.load() && end != End::Success && engineChance()) {
            ChatMsgPtr again = msg;
            if (chat->resendMsg(again) >= 0)
                model.accepted({Engine::Chat, msg->localID()},
                               QStringLiteral("resendMsg inside %1").arg(signal));
        }
    }

    void endInClass(const ChatInClassMessagePtr &msg, quint64 localId, End end, const char *signal,
                    quint64 answerId = 0)
    {
        model.ended({Engine::InClass, localId}, end, QStringLiteral("engine: %1").arg(QLatin1String(signal)),
                    answerId);
        rememberInClass(msg);
        if (resendInsideEnds.load() && end == End::Timeout && engineChance()) {
            if (inClass->resendChatInClassMsg(msg) == 0)
                model.accepted({Engine::InClass, localId},
                               QStringLiteral("resendChatInClassMsg inside %1").arg(signal));
        }
    }

    /// Both engines' threads, and a host's inside a send, draw from one generator.
    bool engineChance()
    {
        const std::lock_guard lock(mutex);
        return chance(engineRandom, 3);
    }

    static bool chance(std::mt19937_64 &random, int oneIn)
    {
        return std::uniform_int_distribution<int>(1, oneIn)(random) == 1;
    }

    void rememberChat(const ClusterID &id, quint64 localId)
    {
        const std::lock_guard lock(mutex);
        ownChatMessages.emplace(localId, id);
        chatMessages.emplace_back(id, localId);
        if (chatMessages.size() > rememberedMessages)
            chatMessages.pop_front();
    }

    /// A message object that the engine handed out: the host keeps it, and acts on it later as it stands.
    void holdCopy(const ChatMsgPtr &msg)
    {
        const std::lock_guard lock(mutex);
        heldCopies.push_back(msg);
        if (heldCopies.size() > rememberedMessages)
            heldCopies.pop_front();
    }

    /// One of the objects that the host holds, or, as a host that reads again, the store's copy of it.
    ChatMsgPtr someHeldCopy(std::mt19937_64 &random)
    {
        const std::lock_guard lock(mutex);
        if (heldCopies.empty())
            return {};
        return heldCopies[std::uniform_int_distribution<std::size_t>(0, heldCopies.size() - 1)(random)];
    }

    void rememberInClass(const ChatInClassMessagePtr &msg)
    {
        const std::lock_guard lock(mutex);
        inClassMessages.push_back(msg);
        if (inClassMessages.size() > rememberedMessages)
            inClassMessages.pop_front();
    }

    /// One of the user's messages, as the store holds it now; null when there is none.
    ChatMsgPtr someChatMessage(std::mt19937_64 &random)
    {
        std::unique_lock lock(mutex);
        if (chatMessages.empty())
            return {};
        const auto [id, localId] =
            chatMessages[std::uniform_int_distribution<std::size_t>(0, chatMessages.size() - 1)(random)];
        lock.unlock();
        ChatMsgPtr msg;
        return chat->getBizChatMsgByLocalID(id, localId, msg) ? msg : ChatMsgPtr();
    }

    ChatInClassMessagePtr someInClassMessage(std::mt19937_64 &random)
    {
        const std::lock_guard lock(mutex);
        if (inClassMessages.empty())
            return {};
        return inClassMessages[std::uniform_int_distribution<std::size_t>(0, inClassMessages.size()
                                                                                 - 1)(random)];
    }

    /// Runs a send slot; the local id is the one the slot reports, or else the one of the message it shows.
    void send(const ClusterID &id, const QString &slot, const std::function<SendResult()> &call)
    {
        quint64 shown = 0;
        t_shownLocalId = &shown;
        const auto [result, reported] = call();
        t_shownLocalId = nullptr;
        const quint64 localId = reported != 0 ? reported : shown;
        if (result < 0 || localId == 0)
            return;
        model.accepted({Engine::Chat, localId}, QStringLiteral("%1 = %2").arg(slot).arg(result));
        rememberChat(id, localId);
    }

    /// One host thread's random slots until \a deadline; returns the slots that it called, in order.
    QStringList host(int index, Clock::time_point deadline)
    {
        std::mt19937_64 random(seed * 31 + quint64(index));
        QStringList calls;
        const auto one = [&](std::size_t from, std::size_t count) {
            return std::uniform_int_distribution<std::size_t>(from, count - 1)(random);
        };
        const QString me = QStringLiteral("host %1 ").arg(index);
        int texts = 0;
        const auto text = [&] { return QStringLiteral("host %1, text %2").arg(index).arg(++texts); };
        // Not the shown group, which stays open, so that a media send shows its message on this thread.
        const auto other = [&] { return groups[one(1, groups.size())]; };
        const auto group = [&] { return groups[one(0, groups.size())]; };

        /// Calls \a act with one of the user's messages, when there is one, and notes the call.
        const auto onChatMessage = [&](const QString &slot, const std::function<void(ChatMsgPtr &)> &act) {
            ChatMsgPtr msg = someChatMessage(random);
            if (!msg)
                return;
            calls << QStringLiteral("%1(%2)").arg(slot).arg(msg->localID());
            model.happened({Engine::Chat, msg->localID()}, me + slot);
            act(msg);
        };
        int downloads = 0;
        const auto onHeldCopy = [&](const QString &slot, const std::function<void(ChatMsgPtr &)> &act) {
            ChatMsgPtr msg = someHeldCopy(random);
            if (!msg)
                return;
            calls << QStringLiteral("%1(%2)").arg(slot).arg(msg->localID());
            model.happened({Engine::Chat, msg->localID()}, me + slot);
            act(msg);
        };
        const auto onInClassMessage = [&](const QString &slot,
                                          const std::function<void(const ChatInClassMessagePtr &)> &act) {
            const ChatInClassMessagePtr msg = someInClassMessage(random);
            if (!msg)
                return;
            calls << QStringLiteral("%1(%2)").arg(slot).arg(msg->id());
            model.happened({Engine::InClass, msg->id()},
                           me + slot + QStringLiteral(", main id %1").arg(msg->mainId()));
            act(msg);
        };
        // Only a message with a main id can be told from the others by the answer to its recall or hide.
        const auto aimInClass = [&](const ChatInClassMessagePtr &msg) {
            if (msg->mainId() == 0)
                return false;
            model.aimInClass(msg->id(), msg->mainId());
            return true;
        };
        const auto sendTo = [&](const ClusterID &id, const QString &slot,
                                const std::function<SendResult()> &call) {
            calls << slot;
            send(id, me + slot, call);
        };

        struct Slot
        {
            int weight;
            std::function<void()> call;
        };
        const std::vector<Slot> slots = {
            {14,
             [&] {
                 const ClusterID id = group();
                 sendTo(id, QStringLiteral("sentTextChatMsg"), [&] {
                     quint64 localId = 0;
                     chat->sentTextChatMsg(id, text(), {}, 0, {}, &localId);
                     return SendResult{0, localId};
                 });
             }},
            {6,
             [&] {
                 const ClusterID id = group();
                 sendTo(id, QStringLiteral("sentRichTextChatMsg"), [&] {
                     quint64 localId = 0;
                     chat->sentRichTextChatMsg(id, ChatMsgType::RichText,
                                               QStringLiteral(R"({"title":"soak"})"), {}, &localId);
                     return SendResult{0, localId};
                 });
             }},
            {4,
             [&] {
                 sendTo(shown, QStringLiteral("sendImage"), [&] {
                     return SendResult{chat->sendImage(shown, QUrl::fromLocalFile(picture)), 0};
                 });
             }},
            {4,
             [&] {
                 sendTo(shown, QStringLiteral("sendLocalFile"), [&] {
                     return SendResult{chat->sendLocalFile(shown, 0, document), 0};
                 });
             }},
            {12,
             [&] {
                 onChatMessage(QStringLiteral("resendMsg"), [&](ChatMsgPtr &msg) {
                     const bool wasSent = msg->sentStatus() == SentStatus::Sent && msg->msgID() != 0;
                     const bool wasDelivered = model.isDelivered({Engine::Chat, msg->localID()});
                     const int result = chat->resendMsg(msg);
                     if (result < 0)
                         return;
                     model.acceptedResend({Engine::Chat, msg->localID()},
                                          me + QStringLiteral("resendMsg = %1").arg(result), wasDelivered);
                     if (wasSent)
                         model.resentWhileSent({Engine::Chat, msg->localID()});
                 });
             }},
            {5,
             [&] {
                 onChatMessage(QStringLiteral("cancelChatMsg"),
                               [&](ChatMsgPtr &msg) { chat->cancelChatMsg(msg); });
             }},
            {5,
             [&] {
                 onChatMessage(QStringLiteral("showHideChatMsg(hide)"),
                               [&](ChatMsgPtr &msg) { chat->showHideChatMsg(msg, false); });
             }},
            {5,
             [&] {
                 onChatMessage(QStringLiteral("showHideChatMsg(show)"),
                               [&](ChatMsgPtr &msg) { chat->showHideChatMsg(msg, true); });
             }},
            {4,
             [&] {
                 const bool isTop = chance(random, 2);
                 onChatMessage(isTop ? QStringLiteral("setMessageToTop(pin)")
                                     : QStringLiteral("setMessageToTop(unpin)"),
                               [&](ChatMsgPtr &msg) { chat->setMessageToTop(msg, isTop); });
             }},
            {4,
             [&] {
                 onChatMessage(QStringLiteral("closeSendFileTask"), [&](ChatMsgPtr &msg) {
                     const int result = chat->closeSendFileTask(msg);
                     if (result != refused && result != noTransferTask)
                         model.cancelled({Engine::Chat, msg->localID()});
                 });
             }},
            {3,
             [&] {
                 onChatMessage(QStringLiteral("deleteMessage"),
                               [&](ChatMsgPtr &msg) { chat->deleteMessage(msg); });
             }},
            {3,
             [&] {
                 calls << QStringLiteral("chatWith");
                 chat->chatWith(other(), group());
             }},
            {2,
             [&] {
                 calls << QStringLiteral("floatChatWith");
                 chat->floatChatWith(other());
             }},
            {2,
             [&] {
                 calls << QStringLiteral("closeFloatChatWith");
                 chat->closeFloatChatWith(other());
             }},
            {10,
             [&] {
                 calls << QStringLiteral("sendTextMsgInClass");
                 if (inClass->sendTextMsgInClass(lesson, uint(IxoTime::getSecsSinceEpoch()), text(),
                                                 QStringLiteral("Algebra"))
                     == 0)
                     ++inClassSends;
             }},
            {6,
             [&] {
                 onInClassMessage(
                     QStringLiteral("resendChatInClassMsg"), [&](const ChatInClassMessagePtr &msg) {
                         const bool wasDelivered = model.isDelivered({Engine::InClass, msg->id()});
                         if (inClass->resendChatInClassMsg(msg) == 0)
                             model.acceptedResend({Engine::InClass, msg->id()},
                                                  me + QStringLiteral("resendChatInClassMsg"), wasDelivered);
                     });
             }},
            {3,
             [&] {
                 onInClassMessage(QStringLiteral("recallChatInClassMsg"),
                                  [&](const ChatInClassMessagePtr &msg) {
                                      if (aimInClass(msg))
                                          inClass->recallChatInClassMsg(lesson, msg);
                                  });
             }},
            {3,
             [&] {
                 const uchar hidingFlags = chance(random, 2) ? 1 : 0;
                 onInClassMessage(QStringLiteral("hideShowChatInClassMsg(%1)").arg(hidingFlags),
                                  [&](const ChatInClassMessagePtr &msg) {
                                      if (aimInClass(msg))
                                          inClass->hideShowChatInClassMsg(lesson, msg, hidingFlags);
                                  });
             }},
            {4,
             [&] {
                 sendTo(shown, QStringLiteral("shareHomework"), [&] {
                     return SendResult{chat->shareHomework(shown, homework, QStringLiteral("unit 3")), 0};
                 });
             }},
            {8,
             [&] {
                 onHeldCopy(QStringLiteral("resendMsg(held copy)"), [&](ChatMsgPtr &msg) {
                     const bool wasDelivered = model.isDelivered({Engine::Chat, msg->localID()});
                     if (chat->resendMsg(msg) >= 0)
                         model.acceptedResend({Engine::Chat, msg->localID()},
                                              me + QStringLiteral("resendMsg(held copy)"), wasDelivered);
                 });
             }},
            {3,
             [&] {
                 onHeldCopy(QStringLiteral("reSendSharedImage(held copy)"),
                            [&](ChatMsgPtr &msg) { chat->reSendSharedImage(msg); });
             }},
            {3,
             [&] {
                 onHeldCopy(QStringLiteral("fileDownload(held copy)"), [&](ChatMsgPtr &msg) {
                     chat->fileDownload(
                         msg, VelistoFileType::File,
                         files.filePath(QStringLiteral("down-%1-%2").arg(index).arg(++downloads)));
                 });
             }},
            {2,
             [&] {
                 onHeldCopy(QStringLiteral("imageDownload(held copy)"),
                            [&](ChatMsgPtr &msg) { chat->imageDownload(msg); });
             }},
            {2,
             [&] {
                 onHeldCopy(QStringLiteral("fileSaveToCloud(held copy)"),
                            [&](ChatMsgPtr &msg) { chat->fileSaveToCloud(msg, 5); });
             }},
            {2,
             [&] {
                 onHeldCopy(QStringLiteral("saveHomework(held copy)"),
                            [&](ChatMsgPtr &msg) { chat->saveHomework(msg, 7); });
             }},
            {2,
             [&] {
                 // A copy that names a delivered message by its server id, under a local id of its own.
                 onHeldCopy(QStringLiteral("resendMsg(forged copy)"), [&](ChatMsgPtr &msg) {
                     if (msg->sentStatus() != SentStatus::Sent || msg->msgID() == 0)
                         return;
                     ChatMsg::Fields fields = msg->fields();
                     fields.localID = ChatMsg().localID();
                     fields.sentStatus = SentStatus::Failed;
                     ChatMsgPtr forged = std::make_shared<ChatMsg>(fields);
                     const bool wasDelivered = model.isDelivered({Engine::Chat, msg->localID()});
                     if (chat->resendMsg(forged) >= 0) {
                         model.acceptedResend(
                             {Engine::Chat, msg->localID()},
                             me + QStringLiteral("resendMsg(forged copy %1)").arg(fields.localID),
                             wasDelivered);
                         model.accepted({Engine::Chat, fields.localID},
                                        me + QStringLiteral("resendMsg as a forged copy"));
                     }
                 });
             }},
            {1,
             [&] {
                 // Uploads fail for a while.
                 calls << QStringLiteral("(uploads fail)");
                 sandbox.web().fail(Sandbox::WebPath::objectUpload);
             }},
            {1,
             [&] {
                 calls << QStringLiteral("(uploads work)");
                 sandbox.web().restore(Sandbox::WebPath::objectUpload);
             }},
        };
        std::vector<int> weights;
        for (const Slot &slot : slots)
            weights.push_back(slot.weight);
        std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());

        while (Clock::now() < deadline) {
            slots[pick(random)].call();
            // A moment between two slots, so that the engines' threads keep up.
            std::this_thread::sleep_for(std::chrono::microseconds(one(2000, 10'000)));
        }
        return calls;
    }

    Sandbox::Sandbox sandbox;
    Sandbox::LiveClasses classes{sandbox.server(), sandbox.web()};
    const quint64 seed = environmentNumber("IXO_SOAK_SEED", std::random_device()());
    const std::chrono::seconds length{environmentNumber("IXO_SOAK_SECONDS", defaultLength.count())};
    const Numbering numbering{Numbering(environmentNumber("IXO_SOAK_NUMBERING", seed % 4) % 4)};
    Model model{numbering};
    Server server{sandbox.server(), model, seed, numbering};
    std::vector<ClusterID> groups;
    /// Open in a floating window throughout.
    ClusterID shown;
    QTemporaryDir files;
    QString picture;
    QString document;
    /// A homework template on the cloud disk.
    quint64 homework = 0;

    ChatEngine *chat = nullptr;
    ChatInClassEngine *inClass = nullptr;
    std::mt19937_64 engineRandom{seed};
    std::atomic_bool resendInsideEnds{true};
    std::atomic_int inClassSends{0};

    std::mutex mutex;
    std::deque<std::pair<ClusterID, quint64>> chatMessages;
    std::deque<ChatInClassMessagePtr> inClassMessages;
    std::deque<ChatMsgPtr> heldCopies;
    /// Every message that a send slot accepted, with its chat.
    std::map<quint64, ClusterID> ownChatMessages;
};

TEST_F(Soak, EveryAcceptedSendEndsExactlyOnce)
{
    start();
    const Clock::time_point deadline = Clock::now() + length;
    std::vector<QStringList> calls(hostThreads);
    std::vector<std::thread> hosts;
    for (int index = 0; index < hostThreads; ++index)
        hosts.emplace_back([&, index] { calls[index] = host(index, deadline); });
    for (auto &thread : hosts)
        thread.join();

    // The engines have their time-out: the server answers what it still holds and takes whatever comes.
    resendInsideEnds = false;
    sandbox.web().restore(Sandbox::WebPath::objectUpload);
    server.calmDown();
    // However long the engines' threads take to work off what they were given, as long as they get on.
    bool settled = false;
    for (int ends = -1; !settled && model.endCount() != ends;) {
        ends = model.endCount();
        settled = waitUntil([&] { return model.allEnded(); });
    }
    // A second end would come within a time-out.
    std::this_thread::sleep_for(sendTimeout + 4 * IxoChatEngine::intervals().sweep);
    Sandbox::Switchboard::flush();
    drain(chat);
    drain(inClass);

    for (const Model::Key &key : model.delivered()) {
        ChatMsgPtr msg;
        if (key.first == Engine::Chat) {
            const auto found = ownChatMessages.find(key.second);
            if (found != ownChatMessages.end()
                && chat->getBizChatMsgByLocalID(found->second, key.second, msg))
                model.stored(key, int(msg->sentStatus()), msg->msgID());
        }
    }

    const std::string run = "IXO_SOAK_SEED=" + std::to_string(seed)
                            + " IXO_SOAK_SECONDS=" + std::to_string(length.count())
                            + " IXO_SOAK_NUMBERING=" + std::to_string(int(numbering))
                            + " (answers numbered: " + nameOf(numbering) + ")";
    std::cout << run << ": " << model.summary() << std::endl;
    EXPECT_TRUE(settled) << run << ": sends still without an end";
    EXPECT_EQ(model.inClassSendTags(), inClassSends.load()) << run << ": in-class sends that left once each";
    const auto faults = model.faults();
    bool isFailed = !settled;
    for (const auto &[check, byEngine] : faults) {
        std::string report = run + ": check " + check + " fails for";
        std::string examples;
        for (const auto &[engine, found] : byEngine) {
            report += std::string(engine == Engine::Chat ? " chat" : " in-class")
                      + " local ids: " + std::to_string(found.size());
            for (std::size_t i = 0; i < std::min<std::size_t>(found.size(), shownExamples); ++i)
                examples += "\n  " + found[i];
        }
        ADD_FAILURE() << report + examples;
        isFailed = true;
    }
    if (isFailed) {
        for (int index = 0; index < hostThreads; ++index) {
            const QStringList &all = calls[index];
            std::cout << "host " << index << ", its last slots of " << all.size() << ": "
                      << all.mid(std::max<qsizetype>(0, all.size() - shownSlots)).join(", ").toStdString()
                      << std::endl;
        }
    }
}

} // namespace
