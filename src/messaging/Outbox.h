#pragma once

#include "platform/common/ChatMsg.h"
#include "support/Namespaces.h"

#include <QByteArray>

#include <optional>

namespace IxoChatEngine {

class AckTracker;
class ClaimSet;

/// The last step of every send: the message goes on the wait list, and then its request leaves. Any thread.
class Outbox
{
public:
    /// Once the message waits for its acknowledgement, this thread lets it go in \a resending: an answer
    /// may come, and be told, before the request's write returns.
    Outbox(AckTracker &acks, ClaimSet &resending);

    void sendText(const ChatMsgPtr &msg);
    void sendRichText(const ChatMsgPtr &msg);
    /// Every other type. \a body is its thumbnail, its voice data or its mention list, or empty.
    void sendWithBody(const ChatMsgPtr &msg, const QByteArray &body);

private:
    /// The message waits for the answer to \a request before it leaves.
    template <typename Request>
    void send(const ChatMsgPtr &msg, const Request &request);

    AckTracker &m_acks;
    ClaimSet &m_resending;
};

/// The bytes of a thumbnail for sendWithBody(); none when its file can't be opened.
std::optional<QByteArray> readThumbnail(const QString &path);

} // namespace IxoChatEngine
