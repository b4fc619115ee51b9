/*
 * Carries out the ChatEngineImpl calls that send, recall, pin, translate and forward chat
 * messages, and takes in the server replies that belong to them. Most bodies hand their arguments
 * to one part of m_outgoing, so a change of behaviour usually belongs in that part and not here.
 * subscribeOutgoing ties reply types to the reply slots, which unwrap the shared response and pass
 * it on by reference. Translation takes a longer path: an announcement, a signal, a slot that
 * starts the request, and a callback that ends in onTranslateFinished.
 */
#include "engine/ChatEngineImpl.h"

#include "listener/Listen.h"
#include "messaging/Forwarding.h"
#include "platform/contacts/ContactsEngine.h"
#include "support/Logging.h"
#include "support/NullMessage.h"

namespace IxoChatEngine {

// pLocalId is the only argument through which the sender can report anything back, since the
// others are values or const references and the slot returns nothing.
void ChatEngineImpl::sentTextChatMsg(const ClusterID &id, const QString &strContent,
                                     const std::vector<quint64> &mentions, qulonglong quoteMsgId,
                                     const QString &questionId, quint64 *pLocalId)
{
    m_outgoing.sender.sentTextChatMsg(id, strContent, mentions, quoteMsgId, questionId, pLocalId);
}

void ChatEngineImpl::sentRichTextChatMsg(ChatMsgType type, const ClusterID &id, qulonglong contentID,
                                         const QString &title, const QString &contentText, int isConfirm,
                                         int isTop, int totalNum, int attachNum)
{
    // The braces fill Notice by position. The last four values are all int, so swapping two of
    // them, say isTop and totalNum, would still compile and quietly send the wrong notice.
    m_outgoing.sender.sentRichTextChatMsg(
        type, id, Notice{contentID, title, contentText, isConfirm, isTop, totalNum, attachNum});
}

void ChatEngineImpl::sentRichTextChatMsg(const ClusterID &id, ChatMsgType type, const QString &strContent,
                                         const QString &strExtra, quint64 *pLocalId)
{
    m_outgoing.sender.sentRichTextChatMsg(id, type, strContent, strExtra, pLocalId);
}

// Unlike the overload above, this one returns the sender's result and names the talker explicitly
// through talkerUid.
bool ChatEngineImpl::sentRichTextChatMsgLocal(const ClusterID &id, ChatMsgType type,
                                              const QString &strContent, const QString &strExtra,
                                              quint64 *pLocalId, qulonglong talkerUid)
{
    return m_outgoing.sender.sentRichTextChatMsgLocal(id, type, strContent, strExtra, pLocalId, talkerUid);
}

void ChatEngineImpl::reSendRichTextChatMsg(ChatMsgPtr &msgPtr)
{
    // The test stays in each slot instead of a shared helper because __func__ expands to the name
    // of the enclosing function, which is how a null message can be traced back to the call that
    // received it.
    if (isNullMessage(msgPtr, lcEngine, __func__))
        return;
    m_outgoing.sender.reSendRichTextChatMsg(msgPtr);
}

void ChatEngineImpl::operateNoticeOnTop(const ChatMsgPtr &msgPtr)
{
    if (isNullMessage(msgPtr, lcEngine, __func__))
        return;
    m_outgoing.operations.operateNoticeOnTop(msgPtr);
}

void ChatEngineImpl::sentNoAttachChatMsg(ChatMsgType type, const ClusterID &id, const QString &strJsonContent,
                                         const QString &strExtra, const std::vector<quint64> &members,
                                         quint64 *pLocalId)
{
    m_outgoing.sender.sentNoAttachChatMsg(type, id, strJsonContent, strExtra, members, pLocalId);
}

// len and data describe one raw buffer, whose size is not found from a terminator. Nothing is
// copied in this slot, so the buffer has to stay valid at least until the call returns.
void ChatEngineImpl::sentAttachChatMsg(ChatMsgType type, const ClusterID &id, qulonglong len,
                                       const char *data, const QString &strJsonContent,
                                       const QString &strExtra, quint64 *pLocalId)
{
    m_outgoing.sender.sentAttachChatMsg(type, id, len, data, strJsonContent, strExtra, pLocalId);
}

// A null message gives SendRoad::Refused without the sender being reached; otherwise the code
// comes straight from the sender. msgPtr is a non-const reference, so the sender is able to change
// the caller's own pointer.
int ChatEngineImpl::resendMsg(ChatMsgPtr &msgPtr, bool isInner)
{
    if (isNullMessage(msgPtr, lcEngine, __func__))
        return SendRoad::Refused;
    return m_outgoing.sender.resendMsg(msgPtr, isInner);
}

// Works from a message the caller holds. requestCancelChatMsg below needs only the cluster, the
// message id and the sequence, and does not go through operations.
void ChatEngineImpl::cancelChatMsg(ChatMsgPtr &msgPtr, uint timeLimit)
{
    if (isNullMessage(msgPtr, lcEngine, __func__))
        return;
    m_outgoing.operations.cancelChatMsg(msgPtr, timeLimit);
}

void ChatEngineImpl::requestCancelChatMsg(const ClusterID &clusterId, qulonglong msgID, qulonglong sequence,
                                          uint timeLimit)
{
    // The namespace qualifier is needed: an unqualified call would find this member first and, as
    // the four arguments match, recurse without end.
    IxoChatEngine::requestCancelChatMsg(clusterId, msgID, sequence, timeLimit);
}

void ChatEngineImpl::showHideChatMsg(ChatMsgPtr &msgPtr, bool isVisible)
{
    if (isNullMessage(msgPtr, lcEngine, __func__))
        return;
    m_outgoing.operations.showHideChatMsg(msgPtr, isVisible);
}

void ChatEngineImpl::setMessageToTop(const ChatMsgPtr &msgPtr, bool isTop)
{
    if (isNullMessage(msgPtr, lcEngine, __func__))
        return;
    m_outgoing.operations.setMessageToTop(msgPtr, isTop);
}

// Goes straight to ContactsEngine with just the two ids, whereas setMessageToTop goes through
// operations.
void ChatEngineImpl::closeMessageToTop(const ChatMsgPtr &msgPtr)
{
    if (isNullMessage(msgPtr, lcEngine, __func__))
        return;
    ContactsEngine::instance()->closeTopMessage(msgPtr->clusterID(), msgPtr->msgID());
}

void ChatEngineImpl::translateMessage(const ChatMsgPtr &msgPtr, const QString &text, const QString &from,
                                      const QString &to)
{
    if (isNullMessage(msgPtr, lcEngine, __func__))
        return;
    // The announcement has to come before the signal. Were the signal delivered directly, the
    // request would start inside the emit, and the announcement would follow a translation already
    // under way.
    m_outgoing.translator.announce(msgPtr);
    Q_EMIT innerTranslateMessage(msgPtr, text, from, to);
}

void ChatEngineImpl::setTranslateMessageDisplayStatus(ChatMsgPtr &msgPtr,
                                                      ChatMsg::TranslateDisplayStatus status)
{
    if (isNullMessage(msgPtr, lcEngine, __func__))
        return;
    m_outgoing.translator.setTranslateMessageDisplayStatus(msgPtr, status);
}

// The in-class twin of translateMessage. It identifies the message by number, so there is no
// pointer to test before the announcement.
void ChatEngineImpl::translateMessageInClass(qulonglong id, const QString &text, const QString &from,
                                             const QString &to)
{
    m_outgoing.translator.announceInClass(id);
    Q_EMIT innerTranslateMessageInClass(id, text, from, to);
}

void ChatEngineImpl::onInnerTranslateMessage(const ChatMsgPtr &msgPtr, const QString &text,
                                             const QString &from, const QString &to)
{
    // The source tag travels with the QVariant all the way to finish, which receives two kinds of
    // payload: a ChatMsgPtr under ChatSource and a quint64 under InClassTranslationSource. A new
    // source needs its own tag for the same reason.
    startTranslateRequest(Translator::ChatSource, QVariant::fromValue(msgPtr), text, from, to);
}

void ChatEngineImpl::onInnerTranslateMessageInClass(qulonglong localID, const QString &text,
                                                    const QString &from, const QString &to)
{
    startTranslateRequest(InClassTranslationSource, QVariant::fromValue(quint64(localID)), text, from, to);
}

void ChatEngineImpl::startTranslateRequest(const QString &src, const QVariant &data, const QString &text,
                                           const QString &from, const QString &to)
{
    // The callback only repacks the outcome for onTranslateFinished, with src and data coming back
    // as tag and message. It captures this as a plain pointer, so the engine must still exist
    // whenever the translator calls it.
    m_outgoing.translator.startTranslateRequest(
        src, data, text, from, to,
        [this](const QString &tag, const QVariant &message, const QString &dest, int networkError,
               int errorNo, const QString &errorString) {
            onTranslateFinished(tag, message, dest, networkError, errorNo, errorString);
        });
}

// The error text is dropped here; finish has only networkError and errorNo to judge a failure by.
void ChatEngineImpl::onTranslateFinished(const QString &src, const QVariant &data, const QString &dest,
                                         int networkError, int errorNo, const QString & /*errorString*/)
{
    m_outgoing.translator.finish(src, data, dest, networkError, errorNo);
}

void ChatEngineImpl::setTranslateMessageDisplayStatusInClass(qulonglong id,
                                                             ChatMessage::TranslateDisplayStatus status)
{
    m_outgoing.translator.setTranslateMessageDisplayStatusInClass(id, status);
}

void ChatEngineImpl::makeClusterInvalidTip(const ClusterID &id, bool isClusterValid)
{
    m_outgoing.road.makeClusterInvalidTip(id, isClusterValid);
}

// Both lists go over whole as a single task. With 3 clusters and 2 messages the forwarder still
// gets one call, and pairing them up is its work.
void ChatEngineImpl::batchForward(const std::vector<ClusterID> &clusterIds,
                                  const std::vector<ChatMsgPtr> &msgs)
{
    m_outgoing.forwarder.addForwardTask(clusterIds, msgs);
}

QString ChatEngineImpl::msgToString(const ChatMsgPtr &msg)
{
    // A null message gives an empty QString, so a caller sees no text rather than an error.
    if (isNullMessage(msg, lcEngine, __func__))
        return {};
    // Without the qualifier, lookup would stop at this member, which wants a ChatMsgPtr and not
    // the message itself.
    return IxoChatEngine::msgToString(*msg);
}

void ChatEngineImpl::onWaitThreadWorkerInClass()
{
    // Nothing is passed in, so inClassWaits has to tell from its own records which sends are
    // overdue.
    m_outgoing.inClassWaits.failOverdueSends();
}

void ChatEngineImpl::requestModifyChatMsg(const ChatMsgPtr &msgPtr)
{
    if (isNullMessage(msgPtr, lcEngine, __func__))
        return;
    IxoChatEngine::requestModifyChatMsg(*msgPtr);
}

void ChatEngineImpl::onSetGroupMsgPersonalReadCursor(
    const std::shared_ptr<SetGroupMsgPersonalReadCursor::Response> &response)
{
    m_outgoing.settings.onSetGroupMsgPersonalReadCursor(*response);
}

// The type given to listen must be the one the slot takes by shared pointer. Run this once per
// engine: Qt does not merge repeated connections made this way, so a second run would make
// onMessageOnToped fire twice for each signal.
void ChatEngineImpl::subscribeOutgoing()
{
    listen<GroupChatRecvAckResponse>(this, &ChatEngineImpl::onChatRecvAck);
    listen<OperateChatOnTop::Response>(this, &ChatEngineImpl::onOperateNoticeOnTopResponse);
    listen<CancelChatInGroup::Response>(this, &ChatEngineImpl::onCancelChatInGroup);
    listen<ChatHideShow::Response>(this, &ChatEngineImpl::onHideShowChatInGroup);
    listen<SensitiveChatHideShow::Response>(this, &ChatEngineImpl::onHideShowSensitiveChatInGroup);
    listen<ModifyChatAppendixInGroup::Response>(this, &ChatEngineImpl::onModifyChatAppendixInGroup);
    listen<SetChatOnTop::Response>(this, &ChatEngineImpl::onResponseSetChatOnTop);
    listen<GetGroupATMsgIDList::Response>(this, &ChatEngineImpl::onGetGroupATMsgIDList);
    listen<GroupUserCfgChangedInform>(this, &ChatEngineImpl::onGroupUserCfgChangedInform);
    listen<SetGroupGlobalSetting::Response>(this, &ChatEngineImpl::onSetGroupGlobalSetting);
    listen<SetGroupMemberSilence::Response>(this, &ChatEngineImpl::onSetGroupMemberSilence);
    listen<SetGroupNotice::Response>(this, &ChatEngineImpl::onSetGroupNotice);
    // Queued delivery runs the slot from this object's event loop instead of inside the emitter's
    // call. The arguments are copied into an event, so their types must be known to Qt's metatype
    // system.
    connect(ContactsEngine::instance(), &ContactsEngine::messageOnToped, this,
            &ChatEngineImpl::onMessageOnToped, Qt::QueuedConnection);
}

void ChatEngineImpl::onChatRecvAck(const std::shared_ptr<GroupChatRecvAckResponse> &response)
{
    // The reply slots dereference the response without a test; they rely on being called with a
    // non-null pointer.
    m_outgoing.acks.onChatRecvAck(*response);
}

// A command also reaches the messages that still wait for the one they quote.
void ChatEngineImpl::onCancelChatInGroup(const std::shared_ptr<CancelChatInGroup::Response> &response)
{
    m_outgoing.commands.onCancelChatInGroup(*response);
    // Runs whatever the first call did, as a message still waiting may be unknown to commands.
    m_incoming.awaiting.onCancelChatInGroup(*response);
}

void ChatEngineImpl::onHideShowChatInGroup(const std::shared_ptr<ChatHideShow::Response> &response)
{
    m_outgoing.commands.onHideShowChatInGroup(*response);
    m_incoming.awaiting.onHideShowChatInGroup(*response);
}

void ChatEngineImpl::onHideShowSensitiveChatInGroup(
    const std::shared_ptr<SensitiveChatHideShow::Response> &response)
{
    m_outgoing.commands.onHideShowSensitiveChatInGroup(*response);
    m_incoming.awaiting.onHideShowSensitiveChatInGroup(*response);
}

void ChatEngineImpl::onModifyChatAppendixInGroup(
    const std::shared_ptr<ModifyChatAppendixInGroup::Response> &response)
{
    m_outgoing.commands.onModifyChatAppendixInGroup(*response);
}

void ChatEngineImpl::onOperateNoticeOnTopResponse(const std::shared_ptr<OperateChatOnTop::Response> &response)
{
    // operations also handles operateNoticeOnTop, so both ends of that exchange stay in one part.
    m_outgoing.operations.onOperateNoticeOnTopResponse(*response);
}

// News of a pinned message comes in two ways, as this server reply and as the ContactsEngine
// signal taken by onMessageOnToped; both end in commands.
void ChatEngineImpl::onResponseSetChatOnTop(const std::shared_ptr<SetChatOnTop::Response> &response)
{
    m_outgoing.commands.onResponseSetChatOnTop(*response);
}

void ChatEngineImpl::onSetGroupGlobalSetting(const std::shared_ptr<SetGroupGlobalSetting::Response> &response)
{
    m_outgoing.settings.onSetGroupGlobalSetting(*response);
}

void ChatEngineImpl::onSetGroupMemberSilence(const std::shared_ptr<SetGroupMemberSilence::Response> &response)
{
    m_outgoing.settings.onSetGroupMemberSilence(*response);
}

void ChatEngineImpl::onSetGroupNotice(const std::shared_ptr<SetGroupNotice::Response> &response)
{
    m_outgoing.settings.onSetGroupNotice(*response);
}

void ChatEngineImpl::onGetGroupATMsgIDList(const std::shared_ptr<GetGroupATMsgIDList::Response> &response)
{
    m_outgoing.settings.onGetGroupATMsgIDList(*response);
}

void ChatEngineImpl::onGroupUserCfgChangedInform(const std::shared_ptr<GroupUserCfgChangedInform> &response)
{
    m_outgoing.settings.onGroupUserCfgChangedInform(*response);
}

// Because of the queued connection, this runs some time after the signal was emitted. The values
// are copies from that moment, so the state of the cluster may have moved on since.
void ChatEngineImpl::onMessageOnToped(const ClusterID &id, qulonglong messageId, bool operateTop)
{
    m_outgoing.commands.onMessageOnToped(id, messageId, operateTop);
}

} // namespace IxoChatEngine
