#pragma once

#include "platform/common/ChatMsg.h"

#include <optional>

namespace Testing {

/// The end of a file message's transfer in round \a round: its content, extra and sent status all say which.
/// The extra is long, so that each write of it takes a while.
inline void setTransferRound(IxoEngine::ChatMsg &msg, int round)
{
    static const QString padding(1 << 16, u'x');
    msg.setContent(QStringLiteral(R"({"shareId":"%1"})").arg(round));
    msg.setExtra(QStringLiteral(R"({"round":%1,"padding":"%2"})").arg(round).arg(padding));
    msg.setSentStatus(round % 2 == 0 ? IxoEngine::SentStatus::Sent : IxoEngine::SentStatus::Failed);
}

/// The round that \a msg was stored in, or none when its parts come from different rounds.
inline std::optional<int> transferRoundOf(const IxoEngine::ChatMsg &msg)
{
    const int round = msg.decodeFromExtra(QStringLiteral("round"), -1).toInt();
    IxoEngine::ChatMsg expected;
    setTransferRound(expected, round);
    if (round < 0 || msg.content() != expected.content() || msg.extra() != expected.extra()
        || msg.sentStatus() != expected.sentStatus())
        return std::nullopt;
    return round;
}

} // namespace Testing
