#include "store/HeldCommands.h"

#include "store/RecallRule.h"

namespace IxoChatEngine {

void HeldCommands::holdRecall(const HeldRecallCmd &command)
{
    hold(command.clusterId, {command.targetMsgId, [](Session &session) { markRecalled(session); }});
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
        if (state.phase == Phase::Awaited)
            state.phase = Phase::Arriving;
        for (const SessionPtr &session : fragment) {
            const auto held = state.commands.find(session->clusterID());
            if (held == state.commands.end())
                continue;
            for (const Command &command : held->second) {
                if (command.targetMsgId == session->msgID())
                    command.apply(*session);
            }
        }
    });
}

void HeldCommands::forget(const Sessions &fragment)
{
    m_state.with([&](State &state) {
        for (const SessionPtr &session : fragment)
            state.commands.erase(session->clusterID());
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

void HeldCommands::hold(const ClusterID &id, Command command)
{
    m_state.with([&](State &state) {
        if (state.phase != Phase::Ended)
            state.commands[id].push_back(std::move(command));
    });
}

void HeldCommands::holdVisibilityChange(const HeldHideShowCmd &command, Shield shield)
{
    const auto apply = [command, shield](Session &session) {
        if (command.op == HeldHideShowCmd::Show)
            session.recover();
        else if (command.op == HeldHideShowCmd::Hide)
            shield(session, command);
    };
    hold(command.clusterId, {command.targetMsgId, apply});
}

} // namespace IxoChatEngine
