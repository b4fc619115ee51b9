#pragma once

#include "inclass/InClassTypes.h"
#include "support/ClaimSet.h"

#include <functional>

class QUrl;

namespace IxoChatEngine {

class ChatInClassMessageStore;
class InClassAckTracker;
class InClassFeed;
class InClassOutbox;
class InClassTransfers;
class SlaveClassRequestMap;

/// Builds the user's new messages, stores and shows them, and sets them on their way, also again.
class InClassSender
{
public:
    /// What every new message is given.
    struct Envelope
    {
        ContactsInClassID id;
        QString courseName;
        bool isLocalClassroom = false;
        bool isInDoubleTeacherClass = false;
        uchar flags = 0;
    };

    /// A send holds its new message in \a resending from its storing, and a resend the message that it
    /// takes, until the next step of the send holds it.
    InClassSender(ChatInClassEngine &engine, ChatInClassMessageStore &store, InClassFeed &feed,
                  InClassOutbox &outbox, InClassTransfers &transfers, const InClassAckTracker &acks,
                  const SlaveClassRequestMap &slaveClasses, ClaimSet &resending);

    int sendText(const Envelope &envelope, quint32 time, const QString &text);
    int sendDoubleTeacherText(const Envelope &envelope, quint32 time, const QString &text,
                              QVector<quint64> &slaveClassIds);
    int sendLocalImage(const Envelope &envelope, const QUrl &url, const QVector<quint64> &slaveClassIds);
    int sendCloudImage(const Envelope &envelope, const QUrl &url, quint64 shareId, quint64 shareUid,
                       QVector<quint64> &slaveClassIds);

    // The resends. Each is refused, and changes nothing, while the message is still on its way: while its
    // send or a resend of it runs, its file is being moved, or it awaits its acknowledgement; and once it
    // was delivered, as the message handed in or the store says.

    /// Also emits resendMessageInClass().
    int resend(const ChatInClassMessagePtr &msg);
    int resendInDoubleTeacherClass(const ChatInClassMessagePtr &msg, const InClassAudience &audience);
    int resendEmote(const ImageTransferMsgInfo &image);
    int resendCloudFile(const ImageTransferMsgInfo &image);
    int resendLocalFile(const ImageTransferMsgInfo &image);

private:
    /// Stores a new message with \a store and shows it. The view may resend it at once, and so may any
    /// thread that finds it stored, so from the storing on every resend is refused, until the claim that
    /// this hands back goes: once the next step of the send holds the message, or with the send's end.
    [[nodiscard]] ClaimSet::Claim publish(const ChatInClassMessagePtr &msg,
                                          const std::function<void()> &store);
    /// The result of \a resend, or Refused while \a msg is still on its way or once it was delivered.
    template <typename Resend>
    int unlessUnderWay(const ChatInClassMessage &msg, Resend &&resend);

    /// Stores \a msg under its class, and a copy under every other class that is shown.
    void storeForShownClasses(const ChatInClassMessagePtr &msg);
    void storeForRequestedClasses(const ChatInClassMessage &msg, const QVector<quint64> &slaveClassIds);
    void trackImage();

    ChatInClassEngine &m_engine;
    ChatInClassMessageStore &m_store;
    InClassFeed &m_feed;
    InClassOutbox &m_outbox;
    InClassTransfers &m_transfers;
    const InClassAckTracker &m_acks;
    const SlaveClassRequestMap &m_slaveClasses;
    ClaimSet &m_resending;
};

} // namespace IxoChatEngine
