#include "Target.h"

#include "IxoChatEngine/ChatEngine.h"
#include "platform/common/BinaryWriter.h"
#include "platform/serverproxy/Connection.h"
#include "sandbox/Sandbox.h"
#include "sandbox/chat/Bodies.h"
#include "support/Intervals.h"

#include <QSemaphore>
#include <QThread>

#include <algorithm>

using namespace IxoEngine;
using namespace Bench;
using namespace std::chrono_literals;

namespace {

/// Left unanswered at once. What a batch holds until its give-up leaves the allocator a little fragmented,
/// which must stay small beside what would pile up if entries never left.
constexpr int batch = 1'000;
constexpr int pageSize = 100;
constexpr int patienceMs = 120'000;
constexpr quint64 moderator = 1;
constexpr quint64 firstMember = 10'000;
const ClusterID talk(1, ClusterType::Group);
const ClusterID roster(2, ClusterType::Group);

/// An engine whose server answers no fetch of messages. Others quote messages that the client lacks, and
/// history pages bring removals of members whose re-adding never comes.
class Unanswered
{
public:
    Unanswered()
    {
        // Short, so that a hundred batches give up within seconds.
        IxoChatEngine::intervals().fetchTimeout = 200ms;
        IxoChatEngine::intervals().sweep = 50ms;
        m_sandbox.server().setRecording(false);
        m_sandbox.server().history().setKeeping(false);
        m_sandbox.server().staySilent<GetBatchSpecificChatMessage>();
        Sandbox::Sandbox::addGroup(talk.id());
        Sandbox::Sandbox::addGroup(roster.id());
        m_engine = ChatEngine::instance();
        m_engine->init();
        m_engine->chatWith(talk, {});
        const auto shown = m_shown;
        m_counting = QObject::connect(m_engine, &ChatEngine::receiveChatMsg, [shown] { shown->release(); });
    }
    ~Unanswered()
    {
        QObject::disconnect(m_counting);
        ChatEngine::release();
        IxoChatEngine::intervals() = {};
    }
    Q_DISABLE_COPY_MOVE(Unanswered)

    /// Returns once \a total more fetches have been given up, and as many removals are held or gone.
    void leave(int total)
    {
        for (int left = total; left > 0;) {
            const int step = std::min(batch, left);
            left -= step;
            for (int i = 0; i < step; ++i)
                quoteMissing();
            for (int i = 0; i < step; i += pageSize)
                removeMembers();
            require(m_shown->tryAcquire(step, patienceMs),
                    "every quoting message is shown after the give-up");
        }
        // The sweep that settles the fetches themselves comes a little after the give-up of their messages.
        QThread::msleep(ulong(IxoChatEngine::intervals().fetchTimeout.count()));
        QMetaObject::invokeMethod(
            m_engine, [] {}, Qt::BlockingQueuedConnection);
    }

private:
    void quoteMissing()
    {
        ChatInGroup::Response message;
        message.clusterId = talk.id();
        message.clusterType = quint16(talk.type());
        message.msgId = ++m_lastTalk * 2;
        message.replyMsgId = message.msgId - 1;
        message.sourceUid = Sandbox::Sandbox::peerUid;
        message.timestamp = quint32(1'700'000'000 + m_lastTalk);
        message.json = R"({"content":"As I said before"})";
        ServerProxy::Connection::instance().deliver(std::move(message));
    }

    void removeMembers()
    {
        GetForwardChatInGroup::Response page;
        page.clusterId = roster.id();
        page.clusterType = quint16(roster.type());
        page.expectedMsgNum = pageSize;
        for (int i = 0; i < pageSize; ++i) {
            const quint64 member = firstMember + ++m_lastRemoval;
            IxoEngine::BinaryWriter members;
            members.writeU32(1);
            members.writeU64(member);
            const QByteArray body =
                Sandbox::Bodies::event(quint16(ClusterEventType::MembersRemoved), moderator, members.bytes());
            page.addRecord({m_lastRemoval, moderator, MessageCode::ClusterEvent, body,
                            qint32(1'700'000'000 + m_lastRemoval)});
        }
        ServerProxy::Connection::instance().deliver(std::move(page));
    }

    Sandbox::Sandbox m_sandbox;
    ChatEngine *m_engine = nullptr;
    const std::shared_ptr<QSemaphore> m_shown = std::make_shared<QSemaphore>();
    QMetaObject::Connection m_counting;
    quint64 m_lastTalk = 0;
    quint64 m_lastRemoval = 0;
};

const Target unansweredMemory("unanswered_memory", 1.1, [] {
    Unanswered unanswered;
    return residentGrowth(sized(10'000, 1'000), sized(100'000, 10'000),
                          [&](int count) { unanswered.leave(count); });
});

} // namespace
