#pragma once

#include "harness/EngineTest.h"
#include "platform/base/IxoTime.h"

namespace Testing {

/// An engine whose sweep runs only when a test asks for it.
class OutgoingTest : public EngineTest
{
protected:
    using ChatEngine = IxoEngine::ChatEngine;
    using ChatMsgPtr = IxoEngine::ChatMsgPtr;
    using ClusterID = IxoEngine::ClusterID;

    OutgoingTest() { IxoChatEngine::intervals().sweep = std::chrono::hours(1); }
    ~OutgoingTest() override { IxoTime::setOffset({}); }

    Sandbox::ChatServer &server() { return sandbox.server(); }

    ChatMsgPtr stored(const ClusterID &id, quint64 localId) const
    {
        ChatMsgPtr msg;
        EXPECT_TRUE(engine->getBizChatMsgByLocalID(id, localId, msg));
        return msg ? msg : std::make_shared<IxoEngine::ChatMsg>();
    }

    /// Returns the message as it is stored once the server's answer, if any, has been handled.
    ChatMsgPtr sendText(const ClusterID &id, const QString &text = "hello")
    {
        quint64 localId = 0;
        engine->sentTextChatMsg(id, text, {}, 0, {}, &localId);
        settle();
        return stored(id, localId);
    }

    void sweepAt(std::chrono::milliseconds clockOffset)
    {
        IxoTime::setOffset(clockOffset);
        EXPECT_TRUE(QMetaObject::invokeMethod(engine, "onWaitThreadWorker", Qt::BlockingQueuedConnection));
    }

    static void leave(const ClusterID &id)
    {
        Sandbox::Sandbox::changeCluster(id, [](auto &cluster) {
            std::erase_if(cluster.members,
                          [](const auto &member) { return member.id == Sandbox::Sandbox::ownUid; });
        });
    }
};

} // namespace Testing
