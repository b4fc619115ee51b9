#pragma once

#include "platform/common/ChatMsg.h"
#include "support/Namespaces.h"

enum class UploadState;

namespace IxoChatEngine {

class LifetimeGuard;
class Transfers;

/// Takes the local file of a published message into the object storage and registers it on the cloud disk,
/// from where the end of that task shares it. Any thread.
class Uploads
{
public:
    static constexpr int Started = 1;

    Uploads(Transfers &transfers, const LifetimeGuard &guard);

    /// Always Started: an upload that can't start ends as failed through its own report. A \a resend also
    /// marks the message as sending.
    int upload(const ChatMsgPtr &msg, const QString &path, bool resend);

private:
    void onUploaded(const ChatMsgPtr &msg, const QString &uploadTaskId, UploadState state,
                    const QString &objectPath, qint64 fileSize, bool resend);

    Transfers &m_transfers;
    const LifetimeGuard &m_guard;
};

} // namespace IxoChatEngine
