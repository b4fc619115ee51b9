#pragma once

#include "media/Transfers.h"
#include "messaging/SendRoad.h"

namespace IxoChatEngine {

/// \a start, a share or a request, for a send on \a check's road. On the create-first road its result reaches
/// nobody, so a refusal fails the message there.
inline SendRoad::Start failingLater(const ClusterCheck &check, Transfers &transfers, const ChatMsgPtr &msg,
                                    FileTransferStatus failedStep, SendRoad::Start start)
{
    if (check.road != ClusterCheck::Road::CreateFirst)
        return start;
    return [&transfers, msg, failedStep, start = std::move(start)] {
        const int result = start();
        if (result != SendRoad::Accepted)
            transfers.fail(msg, failedStep);
        return result;
    };
}

/// What ends a send whose single chat could not be created.
inline SendRoad::Fail failing(Transfers &transfers, const ChatMsgPtr &msg, FileTransferStatus failedStep)
{
    return [&transfers, msg, failedStep] { transfers.fail(msg, failedStep); };
}

/// Takes a published message, whose first step \a claim holds, down \a check's road to \a start. Where no
/// caller hears of a failure, a refused start on the create-first road or a chat that could not be created,
/// the message fails at \a failedStep.
inline int sendFailingAt(FileTransferStatus failedStep, SendRoad &road, Transfers &transfers,
                         ClaimSet::Claim claim, const ClusterCheck &check, const ChatMsgPtr &msg,
                         SendRoad::Start start)
{
    return road.send(std::move(claim), check, msg,
                     failingLater(check, transfers, msg, failedStep, std::move(start)),
                     failing(transfers, msg, failedStep));
}

/// The same for a stored message, which the road re-stamps first.
inline int resendFailingAt(FileTransferStatus failedStep, SendRoad &road, Transfers &transfers,
                           const ClusterCheck &check, const ChatMsgPtr &msg, SendRoad::Start start)
{
    return road.resend(check, msg, failingLater(check, transfers, msg, failedStep, std::move(start)),
                       failing(transfers, msg, failedStep));
}

} // namespace IxoChatEngine
