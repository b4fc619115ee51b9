#pragma once

#include "inclass/InClassTypes.h"

namespace IxoChatEngine {

class ClaimSet;
class InClassAckTracker;

/// Turns messages and commands into server requests, each entered with the tracker before it leaves.
class InClassOutbox
{
public:
    /// The time-out of a first send counts from the message's time, that of a repeat from now.
    enum class Attempt {
        First,
        Repeat
    };

    /// Once a message waits for its acknowledgement, this thread lets it go in \a resending: an answer may
    /// come, and be told, before the request's write returns.
    InClassOutbox(InClassAckTracker &acks, ClaimSet &resending);

    void send(const ChatInClassMessagePtr &msg, Attempt attempt, const InClassAudience &audience = {},
              const QByteArray &attachment = {});
    /// Sends an image with the file at \a path attached. When that can't be read, the message has failed and
    /// the answer is false.
    bool sendImage(ImageTransferMsgInfo image, const QString &path, Attempt attempt);

    void recall(const ContactsInClassID &id, const ChatInClassMessagePtr &msg,
                const InClassAudience &audience = {});
    void hideOrRecover(const ContactsInClassID &id, const ChatInClassMessagePtr &msg, uchar hidingFlags,
                       const InClassAudience &audience = {});

private:
    InClassAckTracker &m_acks;
    ClaimSet &m_resending;
};

} // namespace IxoChatEngine
