#include "media/ShareExtra.h"

#include "platform/common/JsonText.h"
#include "platform/common/MessageKeys.h"
#include "platform/webproxy/FileTransferStatus.h"

namespace IxoChatEngine {

QString makeShareExtra(const QString &extra)
{
    using namespace FileTransferStatusOp;

    int state = JsonText::value(extra, ExtraKey::TransferState, 0).toInt();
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
    return JsonText::with(extra, ExtraKey::TransferState, state);
}

} // namespace IxoChatEngine
