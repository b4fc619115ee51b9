#include "engine/ChatEngineImpl.h"

#include "engine/Unbuilt.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace IxoChatEngine {

void ChatEngineImpl::sentTextChatMsg(const ClusterID &id, const QString &strContent,
                                     const std::vector<quint64> &mentions, qulonglong quoteMsgId,
                                     const QString &questionId, quint64 *pLocalId)
{
    unbuilt<void>(__func__);
}

void ChatEngineImpl::sentRichTextChatMsg(ChatMsgType type, const ClusterID &id, qulonglong contentID,
                                         const QString &title, const QString &contentText, int isConfirm,
                                         int isTop, int totalNum, int attachNum)
{
    unbuilt<void>(__func__);
}

void ChatEngineImpl::sentRichTextChatMsg(const ClusterID &id, ChatMsgType type, const QString &strContent,
                                         const QString &strExtra, quint64 *pLocalId)
{
    unbuilt<void>(__func__);
}

bool ChatEngineImpl::sentRichTextChatMsgLocal(const ClusterID &id, ChatMsgType type,
                                              const QString &strContent, const QString &strExtra,
                                              quint64 *pLocalId, qulonglong talkerUid)
{
    return unbuilt<bool>(__func__);
}

void ChatEngineImpl::reSendRichTextChatMsg(ChatMsgPtr &msgPtr)
{
    unbuilt<void>(__func__);
}

void ChatEngineImpl::operateNoticeOnTop(const ChatMsgPtr &msgPtr)
{
    unbuilt<void>(__func__);
}

void ChatEngineImpl::sentNoAttachChatMsg(ChatMsgType type, const ClusterID &id, const QString &strJsonContent,
                                         const QString &strExtra, const std::vector<quint64> &members,
                                         quint64 *pLocalId)
{
    unbuilt<void>(__func__);
}

void ChatEngineImpl::sentAttachChatMsg(ChatMsgType type, const ClusterID &id, qulonglong len,
                                       const char *data, const QString &strJsonContent,
                                       const QString &strExtra, quint64 *pLocalId)
{
    unbuilt<void>(__func__);
}

int ChatEngineImpl::resendMsg(ChatMsgPtr &msgPtr, bool isInner)
{
    return unbuilt<int>(__func__);
}

void ChatEngineImpl::cancelChatMsg(ChatMsgPtr &msgPtr, uint timeLimit)
{
    unbuilt<void>(__func__);
}

void ChatEngineImpl::showHideChatMsg(ChatMsgPtr &msgPtr, bool isVisible)
{
    unbuilt<void>(__func__);
}

void ChatEngineImpl::setMessageToTop(const ChatMsgPtr &msgPtr, bool isTop)
{
    unbuilt<void>(__func__);
}

void ChatEngineImpl::closeMessageToTop(const ChatMsgPtr &msgPtr)
{
    unbuilt<void>(__func__);
}

void ChatEngineImpl::translateMessage(const ChatMsgPtr &msgPtr, const QString &text, const QString &from,
                                      const QString &to)
{
    unbuilt<void>(__func__);
}

void ChatEngineImpl::setTranslateMessageDisplayStatus(ChatMsgPtr &msgPtr,
                                                      ChatMsg::TranslateDisplayStatus status)
{
    unbuilt<void>(__func__);
}

void ChatEngineImpl::translateMessageInClass(qulonglong id, const QString &text, const QString &from,
                                             const QString &to)
{
    unbuilt<void>(__func__);
}

void ChatEngineImpl::setTranslateMessageDisplayStatusInClass(qulonglong id,
                                                             ChatMessage::TranslateDisplayStatus status)
{
    unbuilt<void>(__func__);
}

void ChatEngineImpl::makeClusterInvalidTip(const ClusterID &id, bool isClusterValid)
{
    unbuilt<void>(__func__);
}

void ChatEngineImpl::batchForward(const std::vector<ClusterID> &clusterIds,
                                  const std::vector<ChatMsgPtr> &msgs)
{
    unbuilt<void>(__func__);
}

QString ChatEngineImpl::msgToString(const ChatMsgPtr &msg)
{
    return unbuilt<QString>(__func__);
}

} // namespace IxoChatEngine
