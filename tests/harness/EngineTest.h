#pragma once

#include "IxoChatEngine/ChatEngine.h"
#include "harness/Printers.h"
#include "harness/Samples.h"
#include "harness/SignalLog.h"
#include "sandbox/Sandbox.h"
#include "store/DataStore.h"
#include "support/Intervals.h"

#include <gtest/gtest.h>

namespace Testing {

/// A started engine in a sandbox, with one group. Change intervals() in the constructor of a derived fixture,
/// or before restart(); they are restored afterwards.
class EngineTest : public testing::Test
{
protected:
    ~EngineTest() override;

    void SetUp() override;
    void TearDown() override;

    /// A new engine on the same database. Signal logs of the old one fall silent.
    void restart();
    /// Returns once the engine has handled what the server and the contacts engine have said so far.
    void settle();

    IxoChatEngine::DataStore &store() const;
    /// Puts \a msg into the store and its session, without a signal.
    IxoEngine::ChatMsgPtr addMessage(const IxoEngine::ChatMsgPtr &msg) const;
    /// Has the engine merge a whole snapshot.
    void receiveSnapshot(const IxoEngine::Sessions &sessions);

    Sandbox::Sandbox sandbox;
    const IxoEngine::ClusterID group = Sandbox::Sandbox::addGroup(500, "Algebra");
    IxoEngine::ChatEngine *engine = nullptr;
};

} // namespace Testing
