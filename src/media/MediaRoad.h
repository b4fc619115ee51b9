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

} // namespace IxoChatEngine
