#include "inclass/InClassTypes.h"

#include "platform/common/MessageKeys.h"
#include "transfer/ChatImageFiles.h"

#include <atomic>

namespace IxoChatEngine {

int nextInClassLocalId()
{
    static std::atomic_int localMsgIdCounter = 0;
    return ++localMsgIdCounter;
}

bool isDelivered(const ChatInClassMessage &msg)
{
    // Whatever its status says: a host may have set that lower since.
    return msg.mainId() != 0;
}

QString imageIdOf(const ChatInClassMessage &msg)
{
    return msg.decodeFromContent(ContentKey::FileId, QString()).toString();
}

void removeImageFiles(const InClassMessages &messages)
{
    for (const ChatInClassMessagePtr &msg : messages) {
        // A content without a "fileId" is itself the image's id.
        if (msg->type() == MessageType::Image)
            inClassImages.removeImageFiles(
                msg->decodeFromContent(ContentKey::FileId, msg->content()).toString());
    }
}

void mergeTransferState(ChatInClassMessage &msg, FileTransferStatus status)
{
    const int state = msg.decodeFromExtra(ExtraKey::TransferState, 0).toInt();
    msg.encodeToExtra(ExtraKey::TransferState, FileTransferStatusOp::mergeTransferStatus(state, status));
}

} // namespace IxoChatEngine
