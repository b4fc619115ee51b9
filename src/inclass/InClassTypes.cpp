#include "inclass/InClassTypes.h"

#include "platform/common/MessageKeys.h"

#include <atomic>

namespace IxoChatEngine {

int nextInClassLocalId()
{
    static std::atomic_int localMsgIdCounter = 0;
    return ++localMsgIdCounter;
}

QString imageIdOf(const ChatInClassMessage &msg)
{
    return msg.decodeFromContent(ContentKey::FileId).toString();
}

void mergeTransferState(ChatInClassMessage &msg, FileTransferStatus status)
{
    const int state = msg.decodeFromExtra(ExtraKey::TransferState).toInt();
    msg.encodeToExtra(ExtraKey::TransferState, FileTransferStatusOp::mergeTransferStatus(state, status));
}

} // namespace IxoChatEngine
