#include "engine/ChatEngineImpl.h"

namespace IxoChatEngine {

uint ChatEngineImpl::requestChatMsg(const ClusterID &clusterId, qulonglong msgID, uchar count,
                                    bool isIncludeSvrID, bool isForward)
{
    return m_incoming.history.requestChatMsg(clusterId, msgID, count, isIncludeSvrID, isForward);
}

void ChatEngineImpl::processOnlineMessage(ChatMsgPtr msg)
{
    if (msg)
        m_incoming.receiver.processOnlineMessage(msg);
}

void ChatEngineImpl::processHistoryMessage(ClusterID id, std::vector<ChatMsgPtr> msgs, bool hasSecondLevelMsg,
                                           uint finalMatchType, uint fragmentIndex, uint fragmentNum,
                                           qulonglong localMsgId, uchar expectedMsgNum, bool isForward,
                                           bool isIncludeTarget, uint key)
{
    m_incoming.history.processHistoryMessage(id, msgs, hasSecondLevelMsg, finalMatchType, fragmentIndex,
                                             fragmentNum, localMsgId, expectedMsgNum, isForward,
                                             isIncludeTarget, key);
}

ixo_async::Future<void> ChatEngineImpl::requestSpecificChatMsgs(ClusterID clusterId,
                                                                std::vector<quint64> &specificMsgIds)
{
    return m_incoming.fetch.requestSpecificChatMsgs(clusterId, specificMsgIds);
}

} // namespace IxoChatEngine
