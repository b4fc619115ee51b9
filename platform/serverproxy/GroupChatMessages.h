/*
 * Defines what the server sends about group chats: single messages, commands about earlier
 * messages, pages of stored records and changes of settings. Small base classes add the cluster,
 * the place in the history and the target message, and the concrete classes add a code and their
 * own fields. Many are the nested Response of a request in GroupChatRequests.h. The connection
 * moves an arrived message into the object that the creator for its code makes, so the classes
 * must stay assignable.
 */
#pragma once

#include "platform/serverproxy/GroupChatRequests.h"
#include "platform/serverproxy/MessageProcessor.h"

#include <list>
#include <utility>

/// A server message about one cluster.
struct ClusterMessage : MessageProcessor
{
    quint64 GetClusterID() const { return clusterId; }
    quint16 GetClusterType() const { return clusterType; }

    // The id goes together with the type: requests about a cluster name both as well.
    quint64 clusterId = 0;
    quint16 clusterType = 0;
};

/// A server message that has a place in its cluster's history.
struct TimelineMessage : ClusterMessage
{
    quint64 GetMsgID() const { return msgId; }
    quint32 GetTimestamp() const { return timestamp; }

    quint64 msgId = 0;
    quint32 timestamp = 0;
};

/// A command about an earlier message. The source is the operator.
struct TimelineCommand : TimelineMessage
{
    // The message that the command acts on. GetMsgID() is the command's own place in the history,
    // so the two must not be mixed up.
    quint64 GetTargetMsgID() const { return targetMsgId; }

    quint64 targetMsgId = 0;
};

// The layout that the ordinary and the sensitive variant share. It has no code of its own, since
// each variant has a different one.
struct HideShowCommand : TimelineCommand
{
    /// A HideShowOperation.
    quint8 GetOperation() const { return operation; }
    const std::string &GetOption() const { return option; }

    quint8 operation = 0;
    std::string option;
};

/// One stored message, as the sandbox and the tests make it: addRecord() puts it into an answer.
struct MessageRecord
{
    quint64 msgID = 0;
    quint64 talker = 0;
    /// The MessageCode that gives the body's layout.
    quint32 command = 0;
    QByteArray body;
    // Signed, as in RecordEnvelope, whereas TimelineMessage::timestamp is unsigned. Comparing the
    // two needs a conversion.
    qint32 time = 0;
};

/// One fragment of an answer made of records. The records point into bodies that the answer keeps, which
/// its copies share.
template <typename Record>
struct RecordList : ClusterMessage
{
    const std::vector<Record> &GetSuccessMsgList() const { return records; }
    quint16 GetFragmentIndex() const { return fragmentIndex; }
    quint16 GetFragmentNum() const { return fragmentNum; }

    void addRecord(const MessageRecord &record)
    {
        // Shares the caller's bytes instead of copying them. The pointer taken below must come
        // from this stored entry, whose reference keeps the bytes alive after the caller's record
        // is gone.
        const QByteArray &body = bodies.emplace_back(record.body);
        Record envelope;
        envelope.msgID = record.msgID;
        envelope.talker = record.talker;
        envelope.command = record.command;
        // Readers must go by the length: an empty body gives 0 here, yet its pointer is not null.
        envelope.length = quint32(body.size());
        // Only ever read: the bytes stay shared with the copies of this answer.
        envelope.body = const_cast<char *>(body.constData());
        envelope.time = record.time;
        records.push_back(envelope);
    }

    void setRecords(const std::vector<MessageRecord> &list)
    {
        // Both containers are cleared together, because the old records point into the old bodies.
        // The fragment fields keep their values.
        records.clear();
        bodies.clear();
        for (const MessageRecord &record : list)
            addRecord(record);
    }

    std::vector<Record> records;
    // One entry for each record, in the same order. Nobody reads bytes through this list; it owns
    // what the records point to. Changing an entry in place would detach it from shared bytes and
    // leave its record pointing at the old ones.
    std::list<QByteArray> bodies;
    quint16 fragmentIndex = 0;
    // With index 0 and a count of 1, the defaults describe an answer that comes in one piece.
    quint16 fragmentNum = 1;
};

// What both directions of paging have in common. They also share one record type, declared with
// the forward request, so the same code can read either page; only the message code and the C++
// type tell the directions apart.
struct HistoryPage : RecordList<GetForwardChatInGroup::SuccessMsgInfo>
{
    quint64 GetLocateMsgID() const { return locateMsgId; }
    quint8 GetExpectedMsgNum() const { return expectedMsgNum; }
    quint8 GetIncludeFlag() const { return includeFlag; }

    quint64 locateMsgId = 0;
    quint8 expectedMsgNum = 0;
    quint8 includeFlag = 0;
};

struct ClusterUserConfigRecord
{
    quint64 readCursor = 0;
};

// Shared by the answer to setting the read cursor and by the notification that the configuration
// changed. Keep a messageCode out of this base: the first of the two would inherit it and be
// dispatched by another route.
struct UserConfigMessage : ClusterMessage
{
    const ClusterUserConfigRecord &GetClusterUserConfig() const { return userConfig; }

    ClusterUserConfigRecord userConfig;
};

// A text message that arrives in a cluster. In spite of its name it does not acknowledge the
// sender's request, which GroupChatRecvAckResponse does.
struct ChatInGroup::Response : TimelineMessage
{
    static constexpr quint32 messageCode = MessageCode::Text;

    quint64 GetReplyMsgID() const { return replyMsgId; }
    const std::string &GetChatMessage() const { return json; }
    const std::vector<quint64> &GetTargetMemberUIDList() const { return mentions; }

    quint64 replyMsgId = 0;
    std::string json;
    std::vector<quint64> mentions;
};

struct ChatEmoteInGroup::Response : TimelineMessage
{
    static constexpr quint32 messageCode = MessageCode::Attachment;

    quint64 GetReplyMsgID() const { return replyMsgId; }
    quint16 GetType() const { return type; }
    const std::string &GetOption() const { return json; }
    /// The length and the bytes, which the message holds.
    std::pair<quint32, char *> GetData() const
    {
        // Valid while the message lives and its data stays unchanged. Callers must not write
        // through the pointer, because the bytes may be shared with other copies of the array.
        return {quint32(data.size()), const_cast<char *>(data.constData())};
    }

    quint64 replyMsgId = 0;
    quint16 type = 0;
    std::string json;
    QByteArray data;
};

// Unlike the request, it brings no data bytes, only the id of the content beside the JSON.
struct RichTextChatMsg::Response : TimelineMessage
{
    static constexpr quint32 messageCode = MessageCode::RichText;

    quint64 GetReplyMsgID() const { return replyMsgId; }
    quint16 GetType() const { return type; }
    const std::string &GetOption() const { return json; }
    quint64 GetContentID() const { return contentId; }

    quint64 replyMsgId = 0;
    quint16 type = 0;
    std::string json;
    quint64 contentId = 0;
};

/// Something that the server itself writes into a cluster: members joined or left, the status changed.
struct EventChatInGroupResponse : TimelineMessage
{
    static constexpr quint32 messageCode = MessageCode::ClusterEvent;

    quint16 GetType() const { return type; }
    quint64 GetOperatorUID() const { return operatorUid; }
    /// The length and the bytes, which the message holds.
    std::pair<quint32, char *> GetData() const
    {
        return {quint32(data.size()), const_cast<char *>(data.constData())};
    }

    quint16 type = 0;
    quint64 operatorUid = 0;
    QByteArray data;
};

/// The answer to every ChatRequest.
struct GroupChatRecvAckResponse : TimelineMessage
{
    static constexpr quint32 messageCode = MessageCode::Acknowledgement;

    quint32 GetChatRspCode() const { return chatRspCode; }
    // Ties the acknowledgement to its request: it repeats the local id that the sender put into
    // ChatRequest::chatSequence.
    quint64 GetChatSequence() const { return chatSequence; }
    /// Empty unless the server replaced the message.
    const std::string &GetChatMessage() const { return json; }

    quint32 chatRspCode = 0;
    quint64 chatSequence = 0;
    std::string json;
};

struct CancelChatInGroup::Response : TimelineCommand
{
    static constexpr quint32 messageCode = MessageCode::Recall;
};

struct ChatHideShow::Response : HideShowCommand
{
    static constexpr quint32 messageCode = MessageCode::HideShow;
};

namespace SensitiveChatHideShow {
// Adds nothing to the layout, but has to be a type of its own: a message class has one code, and
// listeners are chosen by it.
struct Response : HideShowCommand
{
    static constexpr quint32 messageCode = MessageCode::SensitiveHideShow;
};
} // namespace SensitiveChatHideShow

struct SetChatOnTop::Response : TimelineCommand
{
    static constexpr quint32 messageCode = MessageCode::Pin;

    /// A PinOperation.
    quint8 GetOperation() const { return operation; }

    // The default of 0 reads as PinOperation::Unpin, so whoever builds a pin message must set it.
    quint8 operation = 0;
};

// Answers its request directly, so it has no chat sequence to match. It is no TimelineMessage
// either: setMsgId names the notice, and the message has no id of its own.
struct OperateChatOnTop::Response : ClusterMessage
{
    static constexpr quint32 messageCode = MessageCode::NoticePin;

    quint64 GetSetMsgID() const { return setMsgId; }

    quint64 setMsgId = 0;
};

struct ModifyChatAppendixInGroup::Response : TimelineCommand
{
    static constexpr quint32 messageCode = MessageCode::AppendixModified;
};

// Points to the message concerned through sensMsgId, while GetMsgID() is the id of the warning. It
// is not a TimelineCommand, so code that handles targets generically does not see it.
struct SensitiveWarningChatMsgInform : TimelineMessage
{
    struct WordInfo
    {
        quint32 level = 0;
        quint32 type = 0;
    };

    static constexpr quint32 messageCode = MessageCode::SensitiveWarning;

    quint64 GetSensMsgID() const { return sensMsgId; }
    const std::vector<WordInfo> &GetWordInfoList() const { return words; }

    quint64 sensMsgId = 0;
    std::vector<WordInfo> words;
};

struct GetForwardChatInGroup::Response : HistoryPage
{
    static constexpr quint32 messageCode = MessageCode::ForwardPage;
};

struct GetBackwardChatInGroup::Response : HistoryPage
{
    static constexpr quint32 messageCode = MessageCode::BackwardPage;
};

// Comes in fragments like a page, but without a located message, since the request names the ids
// it wants.
struct GetBatchSpecificChatMessage::Response : RecordList<GetBatchSpecificChatMessage::SuccessMsg>
{
    static constexpr quint32 messageCode = MessageCode::SpecificMessages;
};

struct GetGroupATMsgIDList::Response : ClusterMessage
{
    static constexpr quint32 messageCode = MessageCode::MentionList;

    const std::vector<quint64> &GetMsgIDList() const { return msgIds; }

    std::vector<quint64> msgIds;
};

// Has no code, so the connection dispatches it through the callback registry and not through the
// creator map. Its sibling below has one and takes the other route.
struct SetGroupMsgPersonalReadCursor::Response : UserConfigMessage
{
};

struct GroupUserCfgChangedInform : UserConfigMessage
{
    static constexpr quint32 messageCode = MessageCode::UserConfigChanged;
};

namespace SetGroupGlobalSetting {
struct Response : ClusterMessage
{
    static constexpr quint32 messageCode = MessageCode::GlobalSetting;

    quint32 GetGlobalMemberSettings() const { return globalMemberSettings; }
    quint8 GetOperation() const { return operation; }

    quint32 globalMemberSettings = 0;
    quint8 operation = 0;
};
} // namespace SetGroupGlobalSetting

struct ClusterMemberRecord
{
    quint64 uid = 0;
    quint32 settings = 0;
    /// Seconds since the epoch; 0 when the mute has no end.
    quint32 muteEnd = 0;
};

namespace SetGroupMemberSilence {
// Reports one member per message, with the settings and the end of the mute together.
struct Response : ClusterMessage
{
    static constexpr quint32 messageCode = MessageCode::MemberSilence;

    const ClusterMemberRecord &GetClusterMemberInfo() const { return member; }

    ClusterMemberRecord member;
};
} // namespace SetGroupMemberSilence

struct ClusterRecord
{
    quint64 id = 0;
    quint16 type = 0;
    std::string notice;
};

namespace SetGroupNotice {
// Not a ClusterMessage: the cluster's id and type are inside the record, next to the notice, so
// there is no GetClusterID() to call.
struct Response : MessageProcessor
{
    static constexpr quint32 messageCode = MessageCode::GroupNotice;

    const ClusterRecord &GetClusterInfo() const { return cluster; }

    ClusterRecord cluster;
};
} // namespace SetGroupNotice
