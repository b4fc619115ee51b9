#pragma once

#include "platform/common/ChatMsg.h"
#include "support/Namespaces.h"

#include <QByteArray>

#include <optional>

namespace IxoChatEngine {

class AckTracker;

/// The last step of every send: the message goes on the wait list, and then its request leaves. Any thread.
class Outbox
{
public:
    explicit Outbox(AckTracker &acks);

    void sendText(const ChatMsgPtr &msg);
    void sendRichText(const ChatMsgPtr &msg);
    /// Every other type. \a body is its thumbnail, its voice data or its mention list, or empty.
    void sendWithBody(const ChatMsgPtr &msg, const QByteArray &body);

private:
    AckTracker &m_acks;
};

/// The bytes of a thumbnail for sendWithBody(); none when its file can't be opened.
std::optional<QByteArray> readThumbnail(const QString &path);

} // namespace IxoChatEngine
