/*
 * Turns what the server reports of other members into local messages. A new message passes the
 * filter, is stored, bounds the pager's request and is shown if its class is on display. A recall,
 * hiding or recovery isn't stored here: it becomes a tip, which goes out in an engine signal
 * together with the ids of the message it is aimed at.
 */
#include "inclass/InClassReceiver.h"

#include "IxoChatEngine/ChatInClassEngine.h"
#include "inclass/ChatInClassMessageStore.h"
#include "inclass/InClassFeed.h"
#include "inclass/InClassFilter.h"
#include "inclass/InClassPager.h"
#include "support/Logging.h"
#include "transfer/ChatImageFiles.h"

namespace IxoChatEngine {

namespace {

/// Any in-class message class: each gives the same getters.
template <typename Arrived>
ChatInClassMessagePtr makeArrivedInClassMessage(const Arrived &arrived, quint8 groupId, MessageType type,
                                                const QString &content)
{
    // The group is passed in by the caller, since acceptNotice() has none to read from its notice
    // and gives 0.
    const ContactsInClassID receiver(arrived.GetCID(), groupId, arrived.GetSID(), arrived.GetCourseID());
    return std::make_shared<ChatInClassMessage>(
        receiver, arrived.GetSourceUID(), QString(), arrived.GetMsgMainID(), arrived.GetMsgSubID(), type,
        content, arrived.GetRecvTime(), ChatInClassMessage::SendStatus::Sent, QString());
}

} // namespace

InClassReceiver::InClassReceiver(ChatInClassEngine &engine, ChatInClassMessageStore &store, InClassFeed &feed,
                                 InClassPager &pager, const InClassFilter &filter)
    : m_engine(engine),
      m_store(store),
      m_feed(feed),
      m_pager(pager),
      m_filter(filter)
{
}

void InClassReceiver::onReadableChatInClass(const ReadableChatInClass::Response &response)
{
    if (!m_filter.passesLiveMessageOf(response.GetCID()))
        return;

    const auto msg =
        makeArrivedInClassMessage(response, response.GetGroupID(), MessageType(response.GetType()),
                                  QString::fromStdString(response.GetOption()));
    // The server's main and sub ids are no local id, so an arrived message gets one from the same
    // counter as the user's own.
    msg->setId(quint64(nextInClassLocalId()));
    // Done before the message is stored and shown, so that whoever draws it finds its state and
    // its thumbnail in place.
    if (msg->type() == MessageType::Image) {
        mergeTransferState(*msg, FileTransferStatus::ShareComplete);
        const auto [length, bytes] = response.GetData();
        // QByteArray copies the bytes here, so the thumbnail doesn't depend on the response's
        // buffer.
        inClassImages.saveThumbnail(imageIdOf(*msg), QByteArray(bytes, int(length)));
    }

    m_store.addMessage(msg, true);
    m_pager.noteLiveMessage(response.GetCID(), response.GetMsgSubID());
    // The message is stored in either case; this decides only whether the feed shows it now.
    if (m_store.containsSlaveClass(msg->receiver())) {
        qCInfo(lcInClass) << "Recv Readable Msg In Class" << msg->id();
        m_feed.showReceived(msg);
    }
}

void InClassReceiver::onRecallChatInClass(const RecallChatInClass::Response &response)
{
    const auto tip = acceptNotice(response, MessageType::RecallTip);
    if (!tip)
        return;
    tip->setIsUndone(true);
    // The tip has the notice's own ids, so those of the recalled message and its sender travel
    // beside it.
    Q_EMIT m_engine.recallChatMsg(tip, response.GetTargetMsgMainID(), response.GetTargetMsgSubID(),
                                  response.GetTargetMsgSourceUID());
}

void InClassReceiver::onHideRecoverChatInClass(const HideRecoverChatInClass::Response &response)
{
    const auto tip = acceptNotice(response, MessageType::HideTip);
    if (!tip)
        return;
    // One kind of notice serves both directions, and this bit tells them apart. The tip's type is
    // HideTip either way, so a receiver has to go by the deleted mark or by the signal.
    const bool hides = response.GetHidingFlags() & InClassHideFlag;
    tip->setOptions(QString::fromStdString(response.GetOption()));
    tip->setIsDeleted(hides);

    // Both signals take the same arguments, so a pointer to the right one is enough.
    const auto signal = hides ? &ChatInClassEngine::deleteChatMsg : &ChatInClassEngine::recoverChatMsg;
    Q_EMIT(m_engine.*signal)
    (tip, response.GetTargetMsgMainID(), response.GetTargetMsgSubID(), response.GetTargetMsgSourceUID());
}

template <typename Notice>
ChatInClassMessagePtr InClassReceiver::acceptNotice(const Notice &notice, MessageType type)
{
    // A faulty notice leaves before the pager hears of it, so it can't bound a history request.
    if (notice.GetResponseCode() != ResponseCode::Success) {
        qCWarning(lcInClass).noquote().nospace()
            << "response fault: " << responseCodeText(notice.GetResponseCode());
        return nullptr;
    }
    // Notices have ids in the same run as messages, so one of them bounds a request for the newest
    // page just as a message does.
    m_pager.noteLiveMessage(notice.GetCID(), notice.GetMsgSubID());
    auto tip = makeArrivedInClassMessage(notice, 0, type, QString());
    // This is the member who acted, who need not be the sender of the message acted upon.
    tip->setOperateUid(notice.GetSourceUID());
    return tip;
}

} // namespace IxoChatEngine
