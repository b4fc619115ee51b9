#pragma once

#include "platform/serverproxy/IRequest.h"
#include "platform/serverproxy/MessageProcessor.h"

#include <QByteArray>

#include <string>
#include <vector>

/// The bit of a request's or notice's hiding flags that hides; without it the message is recovered.
inline constexpr quint8 InClassHideFlag = 0x1;

/// A request to a live class, which AckChatInClassResponse answers. Constructors copy the bytes they are
/// given.
struct InClassRequest : IRequest
{
    InClassRequest(quint64 courseId, quint64 schoolId, quint64 classId, quint8 flags,
                   std::vector<quint64> slaveClassIds, quint64 tag, quint32 echoLength, const char *echo)
        : courseId(courseId),
          schoolId(schoolId),
          classId(classId),
          flags(flags),
          slaveClassIds(std::move(slaveClassIds)),
          tag(tag),
          echo(echo, int(echoLength))
    {
    }

    quint64 courseId;
    quint64 schoolId;
    quint64 classId;
    /// Of a double-teacher class: whether the master class is addressed too, and which slave classes are.
    quint8 flags;
    std::vector<quint64> slaveClassIds;
    /// The acknowledgement repeats it.
    quint64 tag;
    /// Opaque to the server; the engine sends none.
    QByteArray echo;
};

/// A server message that has a place in a class's history.
struct InClassMessage : MessageProcessor
{
    quint64 GetCourseID() const { return courseId; }
    quint64 GetSID() const { return schoolId; }
    quint64 GetCID() const { return classId; }
    quint32 GetMsgMainID() const { return mainId; }
    quint32 GetMsgSubID() const { return subId; }
    quint32 GetRecvTime() const { return time; }

    quint64 courseId = 0;
    quint64 schoolId = 0;
    quint64 classId = 0;
    quint32 mainId = 0;
    quint32 subId = 0;
    quint32 time = 0;
};

/// The message that a recall, a hiding or a recovery is about.
struct InClassTarget
{
    quint32 mainId = 0;
    quint32 subId = 0;
    quint64 sourceUid = 0;
};

/// Somebody else's command about an earlier message. The source is the operator.
struct InClassNotice : InClassMessage
{
    quint32 GetTargetMsgMainID() const { return target.mainId; }
    quint32 GetTargetMsgSubID() const { return target.subId; }
    quint64 GetTargetMsgSourceUID() const { return target.sourceUid; }

    InClassTarget target;
};

struct AckChatInClassResponse : InClassMessage
{
    static constexpr quint32 messageCode = MessageCode::InClassAcknowledgement;

    quint32 GetRspCode() const { return responseCode; }
    quint64 GetTag() const { return tag; }

    quint64 tag = 0;
};

/// Sends a message; an image's thumbnail is its attachment.
struct ReadableChatInClass : Sendable<ReadableChatInClass, InClassRequest>
{
    struct Response : InClassMessage
    {
        static constexpr quint32 messageCode = MessageCode::InClassChat;

        quint8 GetGroupID() const { return groupId; }
        quint16 GetType() const { return type; }
        const std::string &GetOption() const { return option; }
        /// The length and the bytes, which the message holds.
        std::pair<quint32, char *> GetData() const
        {
            return {quint32(data.size()), const_cast<char *>(data.constData())};
        }

        quint8 groupId = 0;
        quint16 type = 0;
        std::string option;
        QByteArray data;
    };

    ReadableChatInClass(quint64 courseId, quint64 schoolId, quint64 classId, quint8 groupId, quint32 length,
                        const char *data, quint8 flags, std::vector<quint64> slaveClassIds, quint16 type,
                        std::string option, quint64 tag, quint32 echoLength, const char *echo)
        : Sendable(courseId, schoolId, classId, flags, std::move(slaveClassIds), tag, echoLength, echo),
          groupId(groupId),
          data(data, int(length)),
          type(type),
          option(std::move(option))
    {
    }

    quint8 groupId;
    QByteArray data;
    quint16 type;
    std::string option;
};

struct RecallChatInClass : Sendable<RecallChatInClass, InClassRequest>
{
    struct Response : InClassNotice
    {
        static constexpr quint32 messageCode = MessageCode::InClassRecall;
    };

    RecallChatInClass(quint64 courseId, quint64 schoolId, quint64 classId, quint32 mainId, quint32 subId,
                      quint64 senderUid, quint8 flags, std::vector<quint64> slaveClassIds, quint64 tag,
                      quint32 echoLength, const char *echo)
        : Sendable(courseId, schoolId, classId, flags, std::move(slaveClassIds), tag, echoLength, echo),
          target{mainId, subId, senderUid}
    {
    }

    InClassTarget target;
};

struct HideRecoverChatInClass : Sendable<HideRecoverChatInClass, InClassRequest>
{
    struct Response : InClassNotice
    {
        static constexpr quint32 messageCode = MessageCode::InClassHideRecover;

        quint8 GetHidingFlags() const { return hidingFlags; }
        const std::string &GetOption() const { return option; }

        quint8 hidingFlags = 0;
        std::string option;
    };

    HideRecoverChatInClass(quint64 courseId, quint64 schoolId, quint64 classId, quint32 mainId, quint32 subId,
                           quint64 senderUid, quint8 hidingFlags, quint8 flags,
                           std::vector<quint64> slaveClassIds, std::string option, quint64 tag,
                           quint32 echoLength, const char *echo)
        : Sendable(courseId, schoolId, classId, flags, std::move(slaveClassIds), tag, echoLength, echo),
          target{mainId, subId, senderUid},
          hidingFlags(hidingFlags),
          option(std::move(option))
    {
    }

    InClassTarget target;
    quint8 hidingFlags;
    /// Describes a target that has no main id.
    std::string option;
};
