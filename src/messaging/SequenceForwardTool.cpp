/*
 * Forwards messages on one worker thread, holding each back until the one before is acknowledged
 * or has waited too long. addForwardTask() queues the work, registerSend() notes a send made by
 * the worker, and takePendingAck() or checkAckTimeout() lets the worker go on. The queue, the
 * flags and the noted sends share m_mutex; m_changed serves all the waits, each of which checks
 * its own condition.
 */
#include "messaging/SequenceForwardTool.h"

#include "messaging/Forwarding.h"
#include "platform/base/IxoBaseUtils.h"
#include "support/Intervals.h"

#include <algorithm>

namespace IxoChatEngine {

SequenceForwardTool::SequenceForwardTool(ChatEngine &engine)
    : m_engine(engine),
      m_worker([this] { workerLoop(); }),
      m_workerId(m_worker.get_id())
{
}

SequenceForwardTool::~SequenceForwardTool()
{
    stop();
}

void SequenceForwardTool::addForwardTask(std::vector<ClusterID> targets, std::vector<ChatMsgPtr> messages)
{
    const std::lock_guard lock(m_mutex);
    m_tasks.push_back({std::move(targets), std::move(messages)});
    m_changed.notify_one();
}

void SequenceForwardTool::registerSend(const ChatMsg &msg)
{
    // Sends made on other threads are not noted. The batch id is read without the lock, since the
    // worker itself writes it.
    if (std::this_thread::get_id() != m_workerId)
        return;
    PendingForwardAck pending{Clock::now(), m_batchId, msg.clusterID(), msg.localID()};
    const std::lock_guard lock(m_mutex);
    m_pendingAcks.push_back(std::move(pending));
}

QString SequenceForwardTool::takePendingAck(const ClusterID &cluster, quint64 localId)
{
    const std::lock_guard lock(m_mutex);
    dropStaleAcks();
    const auto match = std::find_if(m_pendingAcks.begin(), m_pendingAcks.end(), [&](const auto &pending) {
        return pending.cluster == cluster && pending.localId == localId;
    });
    if (match == m_pendingAcks.end())
        return {};

    QString batchId = match->batchId;
    m_pendingAcks.erase(match);
    m_ackReceived = true;
    m_changed.notify_one();
    return batchId;
}

void SequenceForwardTool::checkAckTimeout()
{
    const std::lock_guard lock(m_mutex);
    // Also on the tick, so that the marks go even when no acknowledgement comes for a while.
    dropStaleAcks();
    if (m_waitingForAck && Clock::now() - m_lastSend > intervals().forwardAckWait) {
        // Time ran out, so the worker goes on as if acknowledged. The noted send stays until it is
        // stale, so that a late answer still gets its batch id.
        m_ackReceived = true;
        m_changed.notify_one();
    }
}

void SequenceForwardTool::dropStaleAcks()
{
    const Clock::time_point staleBefore = Clock::now() - intervals().forwardAckLife;
    std::erase_if(m_pendingAcks,
                  [&](const PendingForwardAck &pending) { return pending.sentAt < staleBefore; });
}

void SequenceForwardTool::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        if (std::exchange(m_stop, true))
            return;
        m_changed.notify_one();
    }
    // Joined with the mutex released, since the worker must take it to see m_stop.
    m_worker.join();
}

void SequenceForwardTool::workerLoop()
{
    while (const std::optional<ForwardTask> task = nextTask()) {
        m_batchId = IxoBaseUtils::createUuid();
        for (const ClusterID &target : task->targets) {
            if (acceptsForwards(target) && !forwardAll(task->messages, target))
                return;
        }
    }
}

std::optional<SequenceForwardTool::ForwardTask> SequenceForwardTool::nextTask()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_stop || !m_tasks.empty(); });
    // A stop wins over queued tasks, which are then left undone.
    if (m_stop)
        return std::nullopt;
    ForwardTask task = std::move(m_tasks.front());
    m_tasks.pop_front();
    return task;
}

bool SequenceForwardTool::forwardAll(const std::vector<ChatMsgPtr> &messages, const ClusterID &target)
{
    for (const ChatMsgPtr &msg : messages) {
        {
            const std::lock_guard lock(m_mutex);
            // Reset before the send: the acknowledgement may arrive on another thread before
            // waitForAck() starts, and a later reset would lose it.
            m_ackReceived = false;
            m_lastSend = Clock::now();
        }
        // A message that was not forwarded has no acknowledgement to wait for, and no pause
        // follows it.
        if (!msg || !forwardMessage(m_engine, msg, target))
            continue;
        if (!waitForAck() || !pause(intervals().forwardMessagePause))
            return false;
    }
    return pause(intervals().forwardTargetPause);
}

bool SequenceForwardTool::waitForAck()
{
    std::unique_lock lock(m_mutex);
    m_waitingForAck = true;
    m_changed.wait(lock, [this] { return m_stop || m_ackReceived; });
    m_waitingForAck = false;
    return !m_stop;
}

bool SequenceForwardTool::pause(Clock::duration duration)
{
    std::unique_lock lock(m_mutex);
    // wait_for() gives the predicate's value, so a full pause returns true and a stop false. The
    // notification of a new task doesn't cut the pause short.
    return !m_changed.wait_for(lock, duration, [this] { return m_stop; });
}

} // namespace IxoChatEngine
