#include "media/ShareExtra.h"

#include "platform/webproxy/FileTransferStatus.h"

namespace IxoChatEngine {

QString makeShareExtra(const ChatMsg &msg)
{
    using namespace FileTransferStatusOp;

    // A copy takes the change, so that the message itself stays as it is.
    ChatMsg copy(msg);
    int state = copy.decodeFromExtra(ExtraKey::TransferState, 0).toInt();
    FileTransferStatus kind = FileTransferStatus::None;
    for (const FileTransferStatus candidate : kinds) {
        if (state & int(candidate)) {
            kind = candidate;
            break;
        }
    }
    // Only a transfer that was under way; a finished one keeps its state.
    if (hasStatus(state, inProgress(kind))) {
        state = (state & ~int(kind)) | int(FileTransferStatus::Share);
        state = clearTransferStatus(state, kind);
    }
    copy.encodeToExtra(ExtraKey::TransferState, state);
    return copy.extra();
}

} // namespace IxoChatEngine
