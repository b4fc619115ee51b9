#include "sessions/LatestMessageQueue.h"

#include "async/Post.h"
#include "platform/core/CoreEngine.h"
#include "store/DataStore.h"
#include "support/ContinueOrGiveUp.h"
#include "support/Intervals.h"

#include <QThread>

namespace IxoChatEngine {

namespace {

constexpr int latestFetchesPerTick = 5;

} // namespace

LatestMessageQueue::LatestMessageQueue(QObject *parent, const DataStore &store, Fetch fetch)
    : QObject(parent),
      m_store(store),
      m_fetch(std::move(fetch))
{
    m_timer.setInterval(intervals().latestMessageTick);
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &LatestMessageQueue::processLatestChatMsgQueue);
}

void LatestMessageQueue::enqueueLatestChatMsgRequests(const QList<SessionPtr> &sessions)
{
    if (QThread::currentThread() != thread()) {
        ixo_async::post(this, [this, sessions] { enqueueLatestChatMsgRequests(sessions); });
        return;
    }
    for (const SessionPtr &session : sessions) {
        if (session && session->clusterID().id() != 0 && session->msgID() != 0)
            moveToFront(session->clusterID());
    }
    if (!m_pending.empty() && !m_timer.isActive())
        m_timer.start();
}

void LatestMessageQueue::moveToFront(const ClusterID &id)
{
    if (const auto queued = m_positions.find(id); queued != m_positions.end())
        m_pending.erase(queued->second);
    m_positions[id] = m_pending.insert(m_pending.begin(), id);
}

void LatestMessageQueue::processLatestChatMsgQueue()
{
    if (!CoreEngine::instance()->isBusy())
        fetchNextFew();
    if (!m_pending.empty())
        m_timer.start();
}

void LatestMessageQueue::fetchNextFew()
{
    int fetches = 0;
    for (auto entry = m_pending.begin(); entry != m_pending.end() && fetches < latestFetchesPerTick;) {
        const ClusterID id = *entry;
        const quint64 msgID = missingPreviewId(id);
        if (msgID != 0 && m_inFlight.contains(id)) {
            ++entry;
            continue;
        }

        m_positions.erase(id);
        entry = m_pending.erase(entry);
        if (msgID != 0) {
            ++fetches;
            m_inFlight.insert(id);
            continueOrGiveUp(m_fetch(id, {msgID}), this, [this, id] { m_inFlight.erase(id); });
        }
    }
}

quint64 LatestMessageQueue::missingPreviewId(const ClusterID &id) const
{
    const SessionPtr session = m_store.findSession(id);
    return session && session->msgType() == ChatMsgType::Unknown ? session->msgID() : 0;
}

} // namespace IxoChatEngine
