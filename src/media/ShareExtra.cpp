#include "media/ShareExtra.h"

#include "platform/webproxy/FileTransferStatus.h"

namespace IxoChatEngine {

namespace {

/// The transfer kinds, in the order in which a state is judged by them.
constexpr FileTransferStatus transferKinds[] = {FileTransferStatus::Upload, FileTransferStatus::Download,
                                                FileTransferStatus::Share, FileTransferStatus::Save};

} // namespace

QString makeShareExtra(const ChatMsg &msg)
{
    // A copy takes the change, so that the message itself stays as it is.
    ChatMsg copy(msg);
    int state = copy.decodeFromExtra(ExtraKey::TransferState, 0).toInt();
    int kind = 0;
    for (const FileTransferStatus candidate : transferKinds) {
        if (state & int(candidate)) {
            kind = int(candidate);
            break;
        }
    }
    // Only a transfer that was under way, whose in-progress flag is its kind doubled; a finished one keeps
    // its state.
    if (const int inProgress = 2 * kind; (state & inProgress) == inProgress) {
        state = (state & ~kind) | int(FileTransferStatus::Share);
        state = FileTransferStatusOp::clearTransferStatus(state, FileTransferStatus(kind));
    }
    copy.encodeToExtra(ExtraKey::TransferState, state);
    return copy.extra();
}

} // namespace IxoChatEngine
