#pragma once

#include "platform/common/ChatMsg.h"
#include "support/Locked.h"
#include "support/Namespaces.h"

#include <functional>
#include <map>
#include <optional>

class QObject;

namespace IxoChatEngine {

/// Shared cloud images that wait for the client to fetch their thumbnail and say so, after which they are
/// sent. None waits longer than intervals().thumbnailDownload: then it is given up. Any thread.
class ThumbnailWaits
{
public:
    /// Ends the wait of the image \a msg.
    using End = std::function<void(const ChatMsgPtr &msg)>;

    ThumbnailWaits(QObject *context, End giveUp);

    /// Starts the wait of \a msg and its give-up, on the thread of the context.
    void await(const ChatMsgPtr &msg);
    /// Ends the wait of the image with this local id through \a end, which runs for the first report only.
    /// The image counts as waiting until \a end has returned. False when it waits no more.
    bool settle(quint64 localId, const End &end);
    /// Whether the image with this local id waits and is still sending.
    bool isWaiting(quint64 localId) const;

private:
    struct Wait
    {
        ChatMsgPtr msg;
        /// Tells this wait from a later one of the same image, so that an old give-up can't end it.
        quint64 serial = 0;
        bool isSettling = false;
    };
    struct Waits
    {
        std::map<quint64, Wait> byLocalId;
        quint64 lastSerial = 0;
    };

    bool settle(quint64 localId, std::optional<quint64> serial, const End &end);

    QObject *m_context;
    End m_giveUp;
    Locked<Waits> m_waits;
};

} // namespace IxoChatEngine
