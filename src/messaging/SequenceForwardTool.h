#pragma once

#include "platform/common/ChatMsg.h"
#include "support/Namespaces.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace IxoEngine {
class ChatEngine;
}

namespace IxoChatEngine {

/// Forwards messages on a thread of its own, each only when the one before was answered, so that they keep
/// their order in every target.
class SequenceForwardTool
{
public:
    explicit SequenceForwardTool(ChatEngine &engine);
    ~SequenceForwardTool();
    Q_DISABLE_COPY_MOVE(SequenceForwardTool)

    void addForwardTask(std::vector<ClusterID> targets, std::vector<ChatMsgPtr> messages);

    /// Called for every send before its request leaves; notes those that the worker itself is making.
    void registerSend(const ChatMsg &msg);
    /// Lets the worker go on and returns the batch id when this send was forwarded; else the empty text.
    QString takePendingAck(const ClusterID &cluster, quint64 localId);
    /// Lets the worker go on when it has waited too long.
    void checkAckTimeout();

    /// Waits for the send in progress and drops the rest.
    void stop();

private:
    using Clock = std::chrono::steady_clock;

    struct ForwardTask
    {
        std::vector<ClusterID> targets;
        std::vector<ChatMsgPtr> messages;
    };

    struct PendingForwardAck
    {
        Clock::time_point sentAt;
        QString batchId;
        ClusterID cluster;
        quint64 localId;
    };

    void workerLoop();
    std::optional<ForwardTask> nextTask();
    /// These three answer false once a stop was asked for.
    bool forwardAll(const std::vector<ChatMsgPtr> &messages, const ClusterID &target);
    bool waitForAck();
    bool pause(Clock::duration duration);
    /// Under the mutex.
    void dropStaleAcks();

    ChatEngine &m_engine;
    /// Of the task at work; the worker's own.
    QString m_batchId;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<ForwardTask> m_tasks;
    std::vector<PendingForwardAck> m_pendingAcks;
    Clock::time_point m_lastSend;
    bool m_ackReceived = false;
    bool m_waitingForAck = false;
    bool m_stop = false;

    std::thread m_worker;
    const std::thread::id m_workerId;
};

} // namespace IxoChatEngine
