#pragma once

#include "platform/serverproxy/Codes.h"
#include "platform/serverproxy/IRequest.h"

#include <QByteArray>

#include <string>
#include <vector>

// The Response classes are in GroupChatMessages.h. Constructors copy the bytes that they are given.

/// One record of an answer made of records: the body is \c length bytes that the answer holds.
struct RecordEnvelope
{
    quint64 msgID = 0;
    quint64 talker = 0;
    /// The MessageCode that gives the body's layout.
    quint32 command = 0;
    quint32 length = 0;
    char *body = nullptr;
    qint32 time = 0;
};

/// A request about one cluster.
struct ClusterRequest : IRequest
{
    ClusterRequest(quint64 clusterId, quint16 clusterType) : clusterId(clusterId), clusterType(clusterType) {}

    quint64 clusterId;
    quint16 clusterType;
};

/// A request that GroupChatRecvAckResponse answers.
struct ChatRequest : ClusterRequest
{
    ChatRequest(quint64 clusterId, quint16 clusterType, quint64 chatSequence, quint32 echoLength = 0,
                const char *echo = nullptr)
        : ClusterRequest(clusterId, clusterType),
          chatSequence(chatSequence),
          echo(echo, int(echoLength))
    {
    }

    /// The message's local id, which the acknowledgement repeats.
    quint64 chatSequence;
    /// Opaque to the server; the engine sends none.
    QByteArray echo;
};

/// Sends a text message.
struct ChatInGroup : Sendable<ChatInGroup, ChatRequest>
{
    struct Response;

    ChatInGroup(quint64 clusterId, quint16 clusterType, quint64 replyMsgId, std::string json,
                std::string pushContent, std::vector<quint64> mentions, quint64 chatSequence,
                quint32 echoLength, const char *echo)
        : Sendable(clusterId, clusterType, chatSequence, echoLength, echo),
          replyMsgId(replyMsgId),
          json(std::move(json)),
          pushContent(std::move(pushContent)),
          mentions(std::move(mentions))
    {
    }

    quint64 replyMsgId;
    std::string json;
    std::string pushContent;
    std::vector<quint64> mentions;
};

/// Sends a message of any other type, with its attachment.
struct ChatEmoteInGroup : Sendable<ChatEmoteInGroup, ChatRequest>
{
    struct Response;

    ChatEmoteInGroup(quint64 clusterId, quint16 clusterType, quint64 replyMsgId, quint32 length,
                     const char *data, quint64 chatSequence, quint32 echoLength, const char *echo,
                     quint16 type, std::string json, std::string pushContent)
        : Sendable(clusterId, clusterType, chatSequence, echoLength, echo),
          replyMsgId(replyMsgId),
          data(data, int(length)),
          type(type),
          json(std::move(json)),
          pushContent(std::move(pushContent))
    {
    }

    quint64 replyMsgId;
    QByteArray data;
    quint16 type;
    std::string json;
    std::string pushContent;
};

/// Sends a rich-text message or a notice.
struct RichTextChatMsg : Sendable<RichTextChatMsg, ChatRequest>
{
    struct Response;

    RichTextChatMsg(quint64 clusterId, quint16 clusterType, quint64 replyMsgId, quint32 length,
                    const char *data, quint64 chatSequence, quint16 type, quint64 contentId, std::string json,
                    std::string pushContent, quint32 echoLength, const char *echo)
        : Sendable(clusterId, clusterType, chatSequence, echoLength, echo),
          replyMsgId(replyMsgId),
          data(data, int(length)),
          type(type),
          contentId(contentId),
          json(std::move(json)),
          pushContent(std::move(pushContent))
    {
    }

    quint64 replyMsgId;
    QByteArray data;
    quint16 type;
    quint64 contentId;
    std::string json;
    std::string pushContent;
};

/// Recalls a message that is at most timeLimit seconds old.
struct CancelChatInGroup : Sendable<CancelChatInGroup, ChatRequest>
{
    struct Response;

    CancelChatInGroup(quint64 clusterId, quint16 clusterType, quint64 targetMsgId, quint64 chatSequence,
                      quint32 echoLength, const char *echo, quint32 timeLimit)
        : Sendable(clusterId, clusterType, chatSequence, echoLength, echo),
          targetMsgId(targetMsgId),
          timeLimit(timeLimit)
    {
    }

    quint64 targetMsgId;
    quint32 timeLimit;
};

struct ChatHideShow : Sendable<ChatHideShow, ChatRequest>
{
    struct Response;

    ChatHideShow(quint64 clusterId, quint16 clusterType, quint64 targetMsgId, quint8 operation,
                 std::string option, quint64 chatSequence, quint32 echoLength, const char *echo)
        : Sendable(clusterId, clusterType, chatSequence, echoLength, echo),
          targetMsgId(targetMsgId),
          operation(operation),
          option(std::move(option))
    {
    }

    quint64 targetMsgId;
    /// A HideShowOperation.
    quint8 operation;
    std::string option;
};

/// Pins or unpins a message.
struct SetChatOnTop : Sendable<SetChatOnTop, ChatRequest>
{
    struct Response;

    SetChatOnTop(quint64 clusterId, quint16 clusterType, quint64 targetMsgId, quint64 chatSequence, bool pin)
        : Sendable(clusterId, clusterType, chatSequence),
          targetMsgId(targetMsgId),
          pin(pin)
    {
    }

    quint64 targetMsgId;
    bool pin;
};

/// Pins a notice. Its own Response answers it.
struct OperateChatOnTop : Sendable<OperateChatOnTop, ClusterRequest>
{
    struct Response;

    OperateChatOnTop(quint64 clusterId, quint16 clusterType, quint64 setMsgId, quint64 cancelMsgId)
        : Sendable(clusterId, clusterType),
          setMsgId(setMsgId),
          cancelMsgId(cancelMsgId)
    {
    }

    quint64 setMsgId;
    quint64 cancelMsgId;
};

struct ModifyChatAppendixInGroup : Sendable<ModifyChatAppendixInGroup, ChatRequest>
{
    struct Response;

    ModifyChatAppendixInGroup(quint64 clusterId, quint16 clusterType, quint64 targetMsgId, quint16 type,
                              std::string json, quint32 length, const char *data, std::string pushContent,
                              quint64 chatSequence, quint32 echoLength, const char *echo)
        : Sendable(clusterId, clusterType, chatSequence, echoLength, echo),
          targetMsgId(targetMsgId),
          type(type),
          json(std::move(json)),
          data(data, int(length)),
          pushContent(std::move(pushContent))
    {
    }

    quint64 targetMsgId;
    quint16 type;
    std::string json;
    QByteArray data;
    std::string pushContent;
};

/// Asks for \c count messages next to the located one.
struct PageRequest : ClusterRequest
{
    PageRequest(quint64 clusterId, quint16 clusterType, quint64 locateMsgId, quint8 count, quint8 includeFlag)
        : ClusterRequest(clusterId, clusterType),
          locateMsgId(locateMsgId),
          count(count),
          includeFlag(includeFlag)
    {
    }

    quint64 locateMsgId;
    quint8 count;
    /// Not 0 when the located message belongs to the page.
    quint8 includeFlag;
};

/// The page before the located message.
struct GetForwardChatInGroup : Sendable<GetForwardChatInGroup, PageRequest>
{
    struct Response;
    /// A record of a page, in either direction.
    struct SuccessMsgInfo : RecordEnvelope
    {
    };
    using Sendable::Sendable;
};

/// The page after the located message.
struct GetBackwardChatInGroup : Sendable<GetBackwardChatInGroup, PageRequest>
{
    struct Response;
    using Sendable::Sendable;
};

struct GetBatchSpecificChatMessage : Sendable<GetBatchSpecificChatMessage, ClusterRequest>
{
    struct Response;
    struct SuccessMsg : RecordEnvelope
    {
    };

    GetBatchSpecificChatMessage(quint64 clusterId, quint16 clusterType, std::vector<quint64> msgIds)
        : Sendable(clusterId, clusterType),
          msgIds(std::move(msgIds))
    {
    }

    std::vector<quint64> msgIds;
};

/// Asks for the ids of the messages that mention the user.
struct GetGroupATMsgIDList : Sendable<GetGroupATMsgIDList, ClusterRequest>
{
    struct Response;
    using Sendable::Sendable;
};

struct SetGroupMsgPersonalReadCursor : Sendable<SetGroupMsgPersonalReadCursor, ClusterRequest>
{
    struct Response;

    SetGroupMsgPersonalReadCursor(quint64 clusterId, quint16 clusterType, quint64 readCursor)
        : Sendable(clusterId, clusterType),
          readCursor(readCursor)
    {
    }

    quint64 readCursor;
};
