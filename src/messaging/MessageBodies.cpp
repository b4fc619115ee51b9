/*
 * Turns the raw bytes of a stored record into one of the body structs and has no effect beyond the
 * value it returns. The command picks a read function, which takes its fields from a shared
 * BodyReader, so the order of the statements is the layout of the record. A failed read is not
 * acted on where it happens: the reader remembers it, and the result is dropped at the end. A
 * hidden message holds a second body, which gets a reader of its own.
 */
#include "messaging/MessageBodies.h"

#include "platform/common/BinaryReader.h"
#include "platform/serverproxy/Codes.h"
#include "transfer/Thumbnails.h"

#include <QFileInfo>

namespace IxoChatEngine {
namespace {

// A word is three 32-bit fields, 12 bytes, so a body of 100 bytes can announce at most 8 of them.
constexpr size_t sensitiveWordSize = 3 * sizeof(quint32);

// A throwaway message decodes the JSON for the file name. Lower case comes first, so that
// "Clip.MP4" is looked up as "mp4".
bool isVideoFile(const QString &serverJson)
{
    ChatMsg file;
    file.fromSvrJsonString(serverJson);
    const QString name = file.decodeFromContent(ContentKey::FileName, QString()).toString();
    return isVideoSuffix(QFileInfo(name).suffix().toLower());
}

// Decides whether a block is read between the JSON and the push content, so a wrong answer for a
// type shifts every field after it.
bool carriesData(ChatMsgType type, const QString &serverJson)
{
    switch (type) {
    case ChatMsgType::Image:
    case ChatMsgType::Voice:
    case ChatMsgType::Meeting:
    case ChatMsgType::MicroLesson:
    case ChatMsgType::MicroLessonInvite:
        return true;
    case ChatMsgType::File:
        return isVideoFile(serverJson);
    default:
        return false;
    }
}

/// Each read gives 0 or nothing once the body has ended; ok() then tells. A count or a block that asks for
/// more than the whole body ends it at once, before anything is made for it.
class BodyReader
{
public:
    BodyReader(const char *body, quint32 length) : m_reader(body, length), m_length(length) {}

    // The two failures are kept apart: m_cut is set by counts and blocks, the inner reader's own
    // state by plain reads.
    bool ok() const { return !m_cut && m_reader.ok(); }

    quint8 u8() { return m_reader.readU8(); }
    quint16 u16() { return m_reader.readU16(); }
    quint32 u32() { return m_reader.readU32(); }
    quint64 u64() { return m_reader.readU64(); }
    QString string() { return QString::fromStdString(m_reader.readString()); }

    /// A 32-bit byte count and that many bytes, copied into a buffer of the caller's.
    QByteArray block()
    {
        const quint32 size = u32();
        if (!count(size, 1))
            return {};
        // The bytes need no initial value: they are either filled by the read or thrown away with
        // the buffer when it fails.
        QByteArray buffer(int(size), Qt::Uninitialized);
        // Plain assignment loses no earlier failure, since count() has just found m_cut to be
        // false.
        m_cut = !m_reader.ReadBinary(buffer.data(), size);
        return m_cut ? QByteArray() : buffer;
    }

    /// Whether \a count items of \a itemSize bytes can be in the body; when not, the reader has failed.
    bool count(quint32 count, size_t itemSize)
    {
        // Dividing the length avoids a product that could overflow. With 20 bytes and items of 8,
        // a count of 2 passes and 3 fails. The limit is the whole body, not what is left of it, so
        // later reads can still run out.
        m_cut = m_cut || !m_reader.ok() || count > m_length / itemSize;
        return !m_cut;
    }

private:
    IxoEngine::BinaryReader m_reader;
    quint32 m_length;
    bool m_cut = false;
};

TextBody readText(BodyReader &reader)
{
    TextBody text;
    text.quoteMsgId = reader.u64();
    text.serverJson = reader.string();
    const quint16 mentionCount = reader.u16();
    // When the count is refused the list stays empty, and the failed reader makes the caller drop
    // the whole text.
    if (reader.count(mentionCount, sizeof(quint64))) {
        text.mentions.resize(mentionCount);
        for (quint64 &uid : text.mentions)
            uid = reader.u64();
    }
    text.pushContent = reader.string();
    return text;
}

AttachmentBody readAttachment(BodyReader &reader)
{
    AttachmentBody attachment;
    attachment.quoteMsgId = reader.u64();
    attachment.type = ChatMsgType(reader.u16());
    attachment.serverJson = reader.string();
    // The JSON has to be read first, because a file's name in it decides whether a block follows.
    // An empty block still sets data, unlike a type that has none.
    if (reader.ok() && carriesData(attachment.type, attachment.serverJson))
        attachment.data = reader.block();
    attachment.pushContent = reader.string();
    return attachment;
}

NoticeBody readNotice(BodyReader &reader)
{
    NoticeBody notice;
    notice.quoteMsgId = reader.u64();
    notice.type = ChatMsgType(reader.u16());
    notice.contentId = reader.u64();
    notice.serverJson = reader.string();
    // Read only to get past it to the push content.
    reader.block();
    notice.pushContent = reader.string();
    return notice;
}

EventBody readEvent(BodyReader &reader)
{
    EventBody event;
    event.eventType = ClusterEventType(reader.u16());
    event.operatorUid = reader.u64();
    event.data = reader.block();
    return event;
}

HideShowBody readHideShow(BodyReader &reader, HideReason reason)
{
    HideShowBody command{reason};
    command.targetMsgId = reader.u64();
    command.operation = reader.u8();
    // This field is not kept, but must be consumed for the option to be read from the right place.
    reader.u64();
    command.option = reader.string();
    return command;
}

PinBody readPin(BodyReader &reader)
{
    PinBody pin;
    pin.msgId = reader.u64();
    pin.operation = reader.u8();
    reader.u64();
    pin.option = reader.string();
    return pin;
}

WarningBody readWarning(BodyReader &reader)
{
    WarningBody warning;
    warning.sensitiveMsgId = reader.u64();
    const quint32 wordCount = reader.u32();
    if (!reader.count(wordCount, sensitiveWordSize))
        return warning;
    warning.words.reserve(wordCount);
    for (quint32 i = 0; i < wordCount; ++i) {
        // Id and level are read in statements of their own, because the order in which arguments
        // are evaluated is not fixed.
        const quint32 wordId = reader.u32();
        const quint32 level = reader.u32();
        warning.words.emplace_back(wordId, level, reader.u32());
    }
    return warning;
}

// An unknown inner command gives std::monostate, which is a success: the outer message is still
// hidden. Only a known kind that ends early gives nothing.
std::optional<InnerBody> parseInner(quint32 command, const QByteArray &body)
{
    BodyReader reader(body.constData(), quint32(body.size()));
    InnerBody inner;
    switch (command) {
    case MessageCode::Text:
        inner = readText(reader);
        break;
    case MessageCode::Attachment:
        inner = readAttachment(reader);
        break;
    case MessageCode::ClusterEvent:
        inner = readEvent(reader);
        break;
    default:
        return inner;
    }
    return reader.ok() ? std::optional(inner) : std::nullopt;
}

std::optional<MessageBody> readHidden(BodyReader &reader, HideReason reason)
{
    HiddenBody hidden{reason};
    hidden.operatorUid = reader.u64();
    hidden.time = reader.u32();
    reader.u64();
    hidden.option = reader.string();
    const quint32 innerCommand = reader.u32();
    const QByteArray innerBody = reader.block();
    // Checked before the inner parse, so that a block that was cut short is not taken for an empty
    // inner body.
    if (!reader.ok())
        return std::nullopt;
    std::optional<InnerBody> inner = parseInner(innerCommand, innerBody);
    if (!inner)
        return std::nullopt;
    hidden.inner = std::move(*inner);
    return hidden;
}

} // namespace

std::optional<MessageBody> parseMessageBody(quint32 command, quint32 length, const char *body)
{
    BodyReader reader(body, length);
    MessageBody parsed;
    switch (command) {
    case MessageCode::RichText:
        parsed = readNotice(reader);
        break;
    case MessageCode::Text:
        parsed = readText(reader);
        break;
    case MessageCode::Attachment:
        parsed = readAttachment(reader);
        break;
    case MessageCode::HideShow:
        parsed = readHideShow(reader, HideReason::Moderation);
        break;
    case MessageCode::SensitiveHideShow:
        parsed = readHideShow(reader, HideReason::SensitiveContent);
        break;
    case MessageCode::HiddenMessage:
        // Hidden messages return directly, as readHidden() has already checked both its own reader
        // and the inner one.
        return readHidden(reader, HideReason::Moderation);
    case MessageCode::SensitiveHiddenMessage:
        return readHidden(reader, HideReason::SensitiveContent);
    case MessageCode::SensitiveWarning:
        parsed = readWarning(reader);
        break;
    case MessageCode::ClusterEvent:
        parsed = readEvent(reader);
        break;
    case MessageCode::Recall:
        parsed = RecallBody{reader.u64()};
        break;
    case MessageCode::RecalledMessage:
        parsed = RecalledBody();
        break;
    case MessageCode::AppendixModified:
        parsed = AppendixModifiedBody();
        break;
    case MessageCode::Pin:
        parsed = readPin(reader);
        break;
    default:
        return parsed;
    }
    return reader.ok() ? std::optional(parsed) : std::nullopt;
}

} // namespace IxoChatEngine
