#pragma once

#include "platform/common/ChatMsg.h"
#include "support/Namespaces.h"

#include <QByteArray>

#include <memory>
#include <optional>
#include <tuple>
#include <variant>

namespace IxoChatEngine {

// The bodies of stored records, read whole before anything acts on them: a body that ends early has no
// effect.

struct NoticeBody
{
    quint64 quoteMsgId = 0;
    ChatMsgType type = ChatMsgType::Unknown;
    quint64 contentId = 0;
    QString serverJson;
    QString pushContent;
};

struct TextBody
{
    quint64 quoteMsgId = 0;
    QString serverJson;
    std::vector<quint64> mentions;
    QString pushContent;
};

struct AttachmentBody
{
    quint64 quoteMsgId = 0;
    ChatMsgType type = ChatMsgType::Unknown;
    QString serverJson;
    /// Only the types that carry one have it.
    std::optional<QByteArray> data;
    QString pushContent;
};

struct EventBody
{
    ClusterEventType eventType = ClusterEventType::StatusChanged;
    quint64 operatorUid = 0;
    QByteArray data;
};

enum class HideReason {
    Moderation,
    SensitiveContent,
};

/// Hides or shows an earlier message.
struct HideShowBody
{
    HideReason reason = HideReason::Moderation;
    quint64 targetMsgId = 0;
    quint8 operation = 0;
    QString option;
};

struct RecallBody
{
    quint64 targetMsgId = 0;
};

struct RecalledBody
{
};

struct AppendixModifiedBody
{
};

struct PinBody
{
    quint64 msgId = 0;
    quint8 operation = 0;
    QString option;
};

struct WarningBody
{
    quint64 sensitiveMsgId = 0;
    /// Each word's id, level and type.
    std::vector<std::tuple<quint32, quint32, quint32>> words;
};

/// What a hidden message is when shown: nothing, for a kind that is not shown inside one.
using InnerBody = std::variant<std::monostate, TextBody, AttachmentBody, EventBody>;

/// A message that a moderator hid, with the message itself.
struct HiddenBody
{
    HideReason reason = HideReason::Moderation;
    quint64 operatorUid = 0;
    quint32 time = 0;
    QString option;
    InnerBody inner;
};

/// std::monostate stands for a command that this version does not know.
using MessageBody =
    std::variant<std::monostate, NoticeBody, TextBody, AttachmentBody, EventBody, HideShowBody, RecallBody,
                 RecalledBody, AppendixModifiedBody, PinBody, WarningBody, HiddenBody>;

/// Reads the \a length bytes of a record's \a body, whose layout \a command gives. Nothing when it ends
/// before its fields, or a count in it asks for more than it holds.
std::optional<MessageBody> parseMessageBody(quint32 command, quint32 length, const char *body);

} // namespace IxoChatEngine
