/*
 * Connects server responses to the receiving side of the engine and forwards each one to the part
 * of m_incoming that handles it. Once subscribeIncoming() has run, live messages go to receiver,
 * events to events, history pages to history, answers to fetches by ID to fetch, and warnings to
 * sensitive. The requests for history and for single messages leave through the same history and
 * fetch objects that later take their answers. Apart from a null check, no decision is made here.
 */
#include "engine/ChatEngineImpl.h"

#include "listener/Listen.h"

namespace IxoChatEngine {

// The template argument names the response and must match the parameter of the slot. A response
// type left out here doesn't reach its slot through this function.
void ChatEngineImpl::subscribeIncoming()
{
    listen<ChatInGroup::Response>(this, &ChatEngineImpl::onChatInGroup);
    listen<RichTextChatMsg::Response>(this, &ChatEngineImpl::onRichTextChatMsg);
    listen<ChatEmoteInGroup::Response>(this, &ChatEngineImpl::onChatEmoteInGroup);
    listen<EventChatInGroupResponse>(this, &ChatEngineImpl::onEventChatInGroup);
    listen<GetBatchSpecificChatMessage::Response>(this, &ChatEngineImpl::onResponseSpecificChatMsgs);
    listen<GetForwardChatInGroup::Response>(this, &ChatEngineImpl::onGetForwardChatInGroup);
    listen<GetBackwardChatInGroup::Response>(this, &ChatEngineImpl::onGetBackwardChatInGroup);
    listen<SensitiveWarningChatMsgInform>(this, &ChatEngineImpl::onSensitiveWarningChatInGroup);
    // m_incoming was built without the engine, so it's given the engine here.
    m_incoming.connectToContacts(this);
}

void ChatEngineImpl::onChatInGroup(const std::shared_ptr<ChatInGroup::Response> &response)
{
    // The slots dereference the response without a test, so listen() must deliver a non-null
    // pointer. The receiver gets a plain reference and no share in the ownership.
    m_incoming.receiver.onChatInGroup(*response);
}

void ChatEngineImpl::onRichTextChatMsg(const std::shared_ptr<RichTextChatMsg::Response> &response)
{
    m_incoming.receiver.onRichTextChatMsg(*response);
}

void ChatEngineImpl::onChatEmoteInGroup(const std::shared_ptr<ChatEmoteInGroup::Response> &response)
{
    m_incoming.receiver.onChatEmoteInGroup(*response);
}

void ChatEngineImpl::onEventChatInGroup(const std::shared_ptr<EventChatInGroupResponse> &response)
{
    m_incoming.events.onEventChatInGroup(*response);
}

void ChatEngineImpl::onResponseSpecificChatMsgs(
    const std::shared_ptr<GetBatchSpecificChatMessage::Response> &response)
{
    // Goes to the object that sent the request in requestSpecificChatMsgs(), so question and
    // answer meet in one place.
    m_incoming.fetch.onResponseSpecificChatMsgs(*response);
}

void ChatEngineImpl::onGetForwardChatInGroup(const std::shared_ptr<GetForwardChatInGroup::Response> &response)
{
    m_incoming.history.onGetForwardChatInGroup(*response);
}

void ChatEngineImpl::onGetBackwardChatInGroup(
    const std::shared_ptr<GetBackwardChatInGroup::Response> &response)
{
    m_incoming.history.onGetBackwardChatInGroup(*response);
}

void ChatEngineImpl::onSensitiveWarningChatInGroup(
    const std::shared_ptr<SensitiveWarningChatMsgInform> &response)
{
    m_incoming.sensitive.onSensitiveWarningChatInGroup(*response);
}

uint ChatEngineImpl::requestChatMsg(const ClusterID &clusterId, qulonglong msgID, uchar count,
                                    bool isIncludeSvrID, bool isForward)
{
    return m_incoming.history.requestChatMsg(clusterId, msgID, count, isIncludeSvrID, isForward);
}

void ChatEngineImpl::processOnlineMessage(ChatMsgPtr msg)
{
    // A null message is dropped silently, with no log entry and no result to tell the caller.
    if (msg)
        m_incoming.receiver.processOnlineMessage(msg);
}

void ChatEngineImpl::processHistoryMessage(ClusterID id, std::vector<ChatMsgPtr> msgs, bool hasSecondLevelMsg,
                                           uint finalMatchType, uint fragmentIndex, uint fragmentNum,
                                           qulonglong localMsgId, uchar expectedMsgNum, bool isForward,
                                           bool isIncludeTarget, uint key)
{
    // id and msgs were taken by value, so they stay valid until this call returns even if the
    // caller's own vector is gone by then.
    m_incoming.history.processHistoryMessage(id, msgs, hasSecondLevelMsg, finalMatchType, fragmentIndex,
                                             fragmentNum, localMsgId, expectedMsgNum, isForward,
                                             isIncludeTarget, key);
}

ixo_async::Future<void> ChatEngineImpl::requestSpecificChatMsgs(ClusterID clusterId,
                                                                std::vector<quint64> &specificMsgIds)
{
    // The caller's own vector is passed on by reference, not copied here, so it must live at least
    // until this call returns.
    return m_incoming.fetch.requestSpecificChatMsgs(clusterId, specificMsgIds);
}

} // namespace IxoChatEngine
