/*
 * Sends the user's own texts and images and repeats those that failed. A new message is built,
 * claimed, stored and shown by publish(), and then handed to the outbox, or to the transfers when
 * its file must be uploaded first. The claim covers the time until one of these knows the message.
 * Resends all pass through unlessUnderWay(), which refuses a message that is still on its way or
 * has been delivered. In a local classroom a new message is stored and shown but not sent.
 */
#include "inclass/InClassSender.h"

#include "IxoChatEngine/ChatInClassEngine.h"
#include "inclass/ChatInClassMessageStore.h"
#include "inclass/InClassAckTracker.h"
#include "inclass/InClassFeed.h"
#include "inclass/InClassFilter.h"
#include "inclass/InClassOutbox.h"
#include "inclass/InClassTransfers.h"
#include "inclass/SlaveClassRequestMap.h"
#include "platform/base/IxoBaseUtils.h"
#include "platform/base/IxoTime.h"
#include "platform/contacts/ClusterInfo.h"
#include "platform/core/CoreEngine.h"
#include "support/Logging.h"
#include "transfer/ChatImageFiles.h"
#include "transfer/TransferContent.h"

#include <optional>

namespace IxoChatEngine {

namespace {

using Envelope = InClassSender::Envelope;

/// The user's nickname in the class's course, or else the display name.
QString senderNameIn(const ContactsInClassID &id, const char *logPrefix)
{
    const quint64 uid = CoreEngine::instance()->getCurrentUid();
    const std::shared_ptr<ClusterInfo> course = courseClusterOf(id);
    // The course may be unknown here or not list the user; either way the nickname stays empty and
    // the display name is used.
    const auto member = course && course->hasMember(uid) ? course->getMember(uid) : nullptr;
    const QString nickname = member ? member->nickname() : QString();
    const QString displayName = CoreEngine::instance()->getDisplayName();
    qCInfo(lcInClass) << logPrefix << nickname << ", displayName:" << displayName;
    return nickname.isEmpty() ? displayName : nickname;
}

ChatInClassMessagePtr makeOwnInClassMessage(const Envelope &envelope, MessageType type,
                                            const QString &content, const QString &senderName, quint32 time)
{
    auto msg = std::make_shared<ChatInClassMessage>();
    msg->setId(quint64(nextInClassLocalId()));
    msg->setReceiver(envelope.id);
    msg->setSenderUid(CoreEngine::instance()->getCurrentUid());
    msg->setSenderName(senderName);
    msg->setTime(time);
    msg->setType(type);
    msg->setContent(content);
    // Nothing is sent in a local classroom, so no acknowledgement would ever end the Sending
    // state.
    if (!envelope.isLocalClassroom)
        msg->setSendStatus(ChatInClassMessage::SendStatus::Sending);
    return msg;
}

ChatInClassMessagePtr makeOwnInClassText(const Envelope &envelope, const QString &text,
                                         const QString &senderName, quint32 time)
{
    auto msg = makeOwnInClassMessage(envelope, MessageType::Text, text, senderName, time);
    // The sender's name and the text are written twice, into the message's own fields and into its
    // options, so a change to one has to be made to the other.
    msg->encodeToOption(InClassOptionKey::StrTalker, senderName);
    msg->encodeToOption(InClassOptionKey::Content, text);
    msg->encodeToOption(InClassOptionKey::CourseName, envelope.courseName);
    return msg;
}

/// Writes the picture's files and returns their id.
std::optional<QString> importInClassImage(const QUrl &url, bool onlyThumbnail)
{
    // Each send gets an id of its own, so the same picture sent twice has separate files. When
    // they can't be made, the callers refuse before any message exists.
    const QString imageId = IxoBaseUtils::createUuid();
    if (!inClassImages.generateChatImage(imageId, url, onlyThumbnail))
        return std::nullopt;
    qCInfo(lcInClass) << "send image in class, image id:" << imageId << "url" << url;
    return imageId;
}

QString imageSenderNameIn(const ContactsInClassID &id)
{
    return senderNameIn(id, "send image msg, clusterNickName:");
}

ChatInClassMessagePtr makeOwnInClassImage(const Envelope &envelope, const QString &senderName,
                                          const QString &content, FileTransferStatus status, const QUrl &url)
{
    auto msg = makeOwnInClassMessage(envelope, MessageType::Image, content, senderName,
                                     quint32(IxoTime::getSecsSinceEpoch()));
    msg->setOptions(makeImageOptions(senderName, content, envelope.courseName));
    msg->setExtra(makeInClassTransferExtra(status, url.toLocalFile()));
    return msg;
}

ImageTransferMsgInfo transferInfoOf(const Envelope &envelope, const QVector<quint64> &slaveClassIds,
                                    const ChatInClassMessagePtr &msg)
{
    return {envelope.isLocalClassroom, envelope.isInDoubleTeacherClass, envelope.flags, slaveClassIds, msg};
}

} // namespace

InClassSender::InClassSender(ChatInClassEngine &engine, ChatInClassMessageStore &store, InClassFeed &feed,
                             InClassOutbox &outbox, InClassTransfers &transfers,
                             const InClassAckTracker &acks, const SlaveClassRequestMap &slaveClasses,
                             ClaimSet &resending)
    : m_engine(engine),
      m_store(store),
      m_feed(feed),
      m_outbox(outbox),
      m_transfers(transfers),
      m_acks(acks),
      m_slaveClasses(slaveClasses),
      m_resending(resending)
{
}

int InClassSender::sendText(const Envelope &envelope, quint32 time, const QString &text)
{
    const QString senderName = senderNameIn(envelope.id, "send text msg, clusterNikeName:");
    const auto msg = makeOwnInClassText(envelope, text, senderName, time);
    // The claim is named so that it lasts beyond this line; as a temporary it would end before the
    // request is entered. The outbox lets it go early, and in a local classroom it ends with the
    // function.
    const ClaimSet::Claim claim = publish(msg, [&] { storeForShownClasses(msg); });
    qCInfo(lcInClass) << "send text msg in class" << msg->id();
    if (!envelope.isLocalClassroom)
        m_outbox.send(msg, InClassOutbox::Attempt::First);
    return InClassResult::Done;
}

int InClassSender::sendDoubleTeacherText(const Envelope &envelope, quint32 time, const QString &text,
                                         QVector<quint64> &slaveClassIds)
{
    const QString senderName =
        senderNameIn(envelope.id, "send text msg in double teacher class, clusterNikeName:");
    // Refused before the message is made, so that nothing is stored or shown that no class would
    // get.
    if (slaveClassIds.isEmpty())
        return InClassResult::Refused;

    const auto msg = makeOwnInClassText(envelope, text, senderName, time);
    // Stores by the full list of ids, and so has to come before the combined list is taken out
    // below.
    const ClaimSet::Claim claim = publish(msg, [&] { storeForRequestedClasses(*msg, slaveClassIds); });
    qCInfo(lcInClass) << "send text msg in double teacher velisto" << msg->id();
    if (!envelope.isLocalClassroom) {
        // This changes the caller's list: combined, 7, 9 comes back as 7, 9. In a local classroom
        // it stays as it was.
        slaveClassIds.removeOne(combinedListId.id());
        m_outbox.send(msg, InClassOutbox::Attempt::First, {envelope.flags, slaveClassIds});
    }
    return InClassResult::Done;
}

int InClassSender::sendLocalImage(const Envelope &envelope, const QUrl &url,
                                  const QVector<quint64> &slaveClassIds)
{
    // The full picture is written too, not just its thumbnail as for a cloud image.
    const std::optional<QString> imageId = importInClassImage(url, false);
    if (!imageId)
        return InClassResult::Refused;
    const QString senderName = imageSenderNameIn(envelope.id);
    if (envelope.isInDoubleTeacherClass && slaveClassIds.isEmpty())
        return InClassResult::Refused;

    // The file hasn't been uploaded yet, so 0 goes where sendCloudImage() puts the share id.
    const QString content = makeImageContent(0, CoreEngine::instance()->getCurrentUid(), *imageId);
    // A local classroom has no upload, so the image counts as complete from the start and shows no
    // progress that would never end.
    const auto status =
        envelope.isLocalClassroom ? FileTransferStatus::UploadComplete : FileTransferStatus::UploadInProgress;
    const auto msg = makeOwnInClassImage(envelope, senderName, content, status, url);
    const ClaimSet::Claim claim = publish(msg, [&] {
        if (envelope.isInDoubleTeacherClass)
            storeForRequestedClasses(*msg, slaveClassIds);
        else
            storeForShownClasses(msg);
    });
    qCInfo(lcInClass) << "send image msg in class" << msg->id() << content;
    if (envelope.isLocalClassroom)
        return InClassResult::Done;

    // The claim is still held while the transfers take the message over. Once it ends with this
    // function, isSending() answers for a running upload.
    const int result = m_transfers.upload(transferInfoOf(envelope, slaveClassIds, msg), url.toLocalFile());
    if (result == InClassResult::UploadStarted)
        trackImage();
    return result;
}

int InClassSender::sendCloudImage(const Envelope &envelope, const QUrl &url, quint64 shareId,
                                  quint64 shareUid, QVector<quint64> &slaveClassIds)
{
    const std::optional<QString> imageId = importInClassImage(url, true);
    if (!imageId)
        return InClassResult::Refused;
    const QString senderName = imageSenderNameIn(envelope.id);
    if (envelope.isInDoubleTeacherClass && slaveClassIds.isEmpty())
        return InClassResult::Refused;

    const auto msg = makeOwnInClassImage(envelope, senderName, makeImageContent(shareId, shareUid, *imageId),
                                         FileTransferStatus::UploadComplete, url);
    // This form names its sender in the options only.
    msg->setSenderName(QString());
    // The sender's name was cleared before this, so the stored message, the copies made from it
    // and the view agree.
    const ClaimSet::Claim claim = publish(msg, [&] {
        if (envelope.isInDoubleTeacherClass)
            m_store.addMessage(msg, true);
        else
            storeForShownClasses(msg);
    });
    qCInfo(lcInClass) << "send image msg in class" << msg->id() << msg->content();
    if (envelope.isLocalClassroom)
        return InClassResult::Done;

    // A URL that isn't a local file gives an empty path, which sendImage() treats like a file it
    // can't read.
    if (!m_outbox.sendImage(transferInfoOf(envelope, slaveClassIds, msg), url.toLocalFile(),
                            InClassOutbox::Attempt::First)) {
        // Its failure is stored: a resend from a slot that hears of it goes.
        m_resending.releaseHeldHere(msg->id());
        Q_EMIT m_engine.updateTransferStatus(msg);
        return InClassResult::Refused;
    }
    // sendImage() took the combined list out of its own copy only. The caller's list is changed
    // here, once the send has succeeded, and a refused send leaves it whole.
    if (envelope.isInDoubleTeacherClass)
        slaveClassIds.removeOne(combinedListId.id());
    trackImage();
    return InClassResult::Done;
}

int InClassSender::resend(const ChatInClassMessagePtr &msg)
{
    return unlessUnderWay(*msg, [&] {
        m_outbox.send(msg, InClassOutbox::Attempt::Repeat);
        // Told only for a resend that was let through; a refused one returns before this step
        // runs.
        Q_EMIT m_engine.resendMessageInClass(msg->id());
        return InClassResult::Done;
    });
}

int InClassSender::resendInDoubleTeacherClass(const ChatInClassMessagePtr &msg,
                                              const InClassAudience &audience)
{
    return unlessUnderWay(*msg, [&] {
        m_outbox.send(msg, InClassOutbox::Attempt::Repeat, audience);
        return InClassResult::Done;
    });
}

int InClassSender::resendEmote(const ImageTransferMsgInfo &image)
{
    // The check and the transfer run under one claim, and the result is that of the transfers,
    // unless the check refuses first.
    return unlessUnderWay(*image.msgPtr, [&] { return m_transfers.resendEmoteMsgInClass(image); });
}

int InClassSender::resendCloudFile(const ImageTransferMsgInfo &image)
{
    return unlessUnderWay(*image.msgPtr, [&] { return m_transfers.resendCloudFile(image); });
}

int InClassSender::resendLocalFile(const ImageTransferMsgInfo &image)
{
    return unlessUnderWay(*image.msgPtr, [&] { return m_transfers.resendLocalFile(image); });
}

// Claims, stores, then shows. A receiver that answers the showing with a resend meets the claim,
// and finds the message in the store. The callback runs before this returns, so callers may
// capture their locals by reference. The claim passes to the caller, who has to keep it until the
// message is handed on.
ClaimSet::Claim InClassSender::publish(const ChatInClassMessagePtr &msg, const std::function<void()> &store)
{
    // The first step of the send. The id is new, so nobody holds it yet.
    ClaimSet::Claim claim = m_resending.claim(msg->id());
    store();
    m_feed.showOwn(msg);
    return claim;
}

template <typename Resend>
int InClassSender::unlessUnderWay(const ChatInClassMessage &msg, Resend &&resend)
{
    // A second request under the same local id would leave two answers for one wait. The claim keeps two
    // callers from passing at once, and any from passing while the message's send stores and shows it; the
    // steps are asked in the order in which a message passes them.
    const ClaimSet::Claim claim = m_resending.claim(msg.id());
    // Asked in the opposite order, a message could slip through: not waiting yet at the first
    // question, then moved from its upload to the wait, and no longer sending at the second.
    if (!claim || m_transfers.isSending(msg.id()) || m_acks.isWaiting(msg.id())) {
        qCInfo(lcInClass) << "resend refused, the message is still on its way:" << msg.id();
        return InClassResult::Refused;
    }
    // Asked after the wait, which an acknowledgement leaves only once it is known here. A delivered message
    // would take a second main id and reach the class twice; the copy handed in may be older than its
    // acknowledgement, or another class's, and the store may hold none of it any more.
    if (isDelivered(msg) || m_acks.wasDelivered(msg.id()) || m_store.holdsDelivered(msg.id())) {
        qCInfo(lcInClass) << "resend refused, the message was delivered:" << msg.id();
        return InClassResult::Refused;
    }
    // The claim is still held while this runs; the outbox gives it up as soon as the message waits
    // for its answer.
    return resend();
}

// Puts the message itself into its receiver's list and a copy into the list of each other class on
// display. With receiver 7 and the classes combined, 7 and 9, one copy is made, for 9.
void InClassSender::storeForShownClasses(const ChatInClassMessagePtr &msg)
{
    m_store.addMessage(msg, true);
    for (const ContactsInClassID &shown : m_store.getSlaveClassList()) {
        if (shown == combinedListId || shown == msg->receiver())
            continue;
        // A separate object, because a shared one would change its receiver in the first list as
        // well. The copy keeps the local id, so one id can stand for entries in several lists.
        const auto copy = std::make_shared<ChatInClassMessage>(*msg);
        copy->setReceiver(shown);
        m_store.addMessage(copy, false);
    }
}

void InClassSender::storeForRequestedClasses(const ChatInClassMessage &msg,
                                             const QVector<quint64> &slaveClassIds)
{
    // The ids are first resolved to full class ids by the request map, since the store files its
    // copies by those.
    m_store.addMessageCopies(m_slaveClasses.getRequestedSlaveClassList(slaveClassIds.toList()), msg);
}

// Reports a sent image for usage tracking. The senders call it once an upload has started or the
// request has gone out, so refused images aren't reported.
void InClassSender::trackImage()
{
    Q_EMIT m_engine.updateTrackSignal(QStringLiteral("图片"),
                                      QString::number(CoreEngine::instance()->getCurrentUid()));
}

} // namespace IxoChatEngine
