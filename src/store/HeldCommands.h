#pragma once

#include "platform/common/Session.h"
#include "support/ListBound.h"
#include "support/Locked.h"
#include "support/Logging.h"
#include "support/Namespaces.h"

#include <deque>
#include <functional>

namespace IxoChatEngine {

struct HeldRecallCmd
{
    ClusterID clusterId;
    quint64 targetMsgId = 0;
};

struct HeldHideShowCmd
{
    enum Operation : quint8 {
        Show = 0,
        Hide = 1
    };

    quint8 op = Show;
    ClusterID clusterId;
    quint64 targetMsgId = 0;
    quint64 operatorUid = 0;
    quint32 timestamp = 0;
    QString option;
};

/// Server commands for messages that are not stored. The snapshot under way may still bring such a message as
/// a preview, which they then correct. Once the snapshot has ended, nothing is held. Any thread.
class HeldCommands
{
public:
    /// A snapshot that never ends would hold commands for ever; at most this many are held.
    static constexpr std::size_t bound = 1'000;

    void holdRecall(const HeldRecallCmd &command);
    void holdHideShow(const HeldHideShowCmd &command);
    void holdSensitiveHideShow(const HeldHideShowCmd &command);

    /// Corrects the previews of a fragment. The commands stay, in case it has to be sent again.
    void applyTo(const Sessions &fragment);
    /// Drops the commands for a fragment that has been taken in.
    void forget(const Sessions &fragment);
    /// Drops everything and stops holding, unless the snapshot has yet to begin.
    void endSnapshot();
    /// Drops everything and holds again, for the next snapshot.
    void resetSnapshotState();

private:
    enum class Phase {
        Awaited,
        Arriving,
        Ended
    };

    struct Command
    {
        ClusterID clusterId;
        quint64 targetMsgId;
        std::function<void(Session &)> apply;
    };

    struct State
    {
        Phase phase = Phase::Awaited;
        /// Oldest first.
        std::deque<Command> commands;
    };

    using Shield = void (*)(Session &, const HeldHideShowCmd &);

    void hold(Command command);
    void holdVisibilityChange(const HeldHideShowCmd &command, Shield shield);

    Locked<State> m_state;
    ListBound m_bound{bound, lcStore, "server commands held for the snapshot"};
};

} // namespace IxoChatEngine
