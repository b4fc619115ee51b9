/*
 * Turns recall and hide/show commands into closures and replays them on matching previews when a
 * snapshot fragment arrives. Commands gather while the phase is Awaited or Arriving; applyTo runs
 * them on a fragment, and forget drops them once it has been taken in. Phase and commands share
 * one lock, so no command can slip in after endSnapshot has cleared the list.
 */
#include "store/HeldCommands.h"

#include "store/RecallRule.h"

#include <map>
#include <set>

namespace IxoChatEngine {

void HeldCommands::holdRecall(const HeldRecallCmd &command)
{
    hold({command.clusterId, command.targetMsgId, [](Session &session) { markRecalled(session); }});
}

void HeldCommands::holdHideShow(const HeldHideShowCmd &command)
{
    holdVisibilityChange(command, [](Session &session, const HeldHideShowCmd &hide) {
        session.shielding(hide.operatorUid, hide.timestamp, hide.option);
    });
}

void HeldCommands::holdSensitiveHideShow(const HeldHideShowCmd &command)
{
    holdVisibilityChange(command, [](Session &session, const HeldHideShowCmd &hide) {
        session.shieldingSensitive(hide.operatorUid, hide.timestamp, hide.option);
    });
}

void HeldCommands::applyTo(const Sessions &fragment)
{
    m_state.with([&](State &state) {
        // The phase moves on even when no command is held; otherwise endSnapshot would find
        // Awaited and leave it, and hold would go on collecting.
        if (state.phase == Phase::Awaited)
            state.phase = Phase::Arriving;
        if (state.commands.empty())
            return;
        std::map<ClusterID, std::vector<const Command *>> byCluster;
        for (const Command &command : state.commands)
            byCluster[command.clusterId].push_back(&command);
        for (const SessionPtr &session : fragment) {
            const auto held = byCluster.find(session->clusterID());
            if (held == byCluster.end())
                continue;
            // Commands run oldest first, so a hide followed by a show for one message leaves it
            // recovered.
            for (const Command *command : held->second) {
                if (command->targetMsgId == session->msgID())
                    command->apply(*session);
            }
        }
    });
}

void HeldCommands::forget(const Sessions &fragment)
{
    std::set<ClusterID> taken;
    for (const SessionPtr &session : fragment)
        taken.insert(session->clusterID());
    m_state.with([&](State &state) {
        // Goes by cluster alone: commands for other messages of a taken cluster are dropped too.
        std::erase_if(state.commands,
                      [&](const Command &command) { return taken.contains(command.clusterId); });
    });
}

void HeldCommands::endSnapshot()
{
    m_state.with([](State &state) {
        if (state.phase == Phase::Arriving)
            state = {Phase::Ended, {}};
    });
}

void HeldCommands::resetSnapshotState()
{
    m_state.set({});
}

void HeldCommands::hold(Command command)
{
    m_state.with([&](State &state) {
        if (state.phase == Phase::Ended)
            return;
        state.commands.push_back(std::move(command));
        m_bound.trim(state.commands);
    });
}

void HeldCommands::holdVisibilityChange(const HeldHideShowCmd &command, Shield shield)
{
    // The command is captured by value because it runs later, when the caller's object may be
    // gone. An op other than Show or Hide changes nothing.
    const auto apply = [command, shield](Session &session) {
        if (command.op == HeldHideShowCmd::Show)
            session.recover();
        else if (command.op == HeldHideShowCmd::Hide)
            shield(session, command);
    };
    hold({command.clusterId, command.targetMsgId, apply});
}

} // namespace IxoChatEngine
