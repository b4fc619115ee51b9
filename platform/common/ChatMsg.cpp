/*
 * Implements the chat message: it edits the JSON in content and extra, converts to and from the
 * server's JSON, and marks a message as hidden, sensitive or pinned. Edits go through change() as
 * one function, so a flag and its mark in the extra are written together. Work on several fields
 * at once starts from one copy made by fields(). The static helpers at the end check types, name
 * activities and decode events without touching a message.
 */
#include "platform/common/ChatMsg.h"

#include "platform/common/BinaryReader.h"
#include "platform/common/JsonText.h"
#include "platform/common/LocalId.h"
#include "platform/common/MessageMarks.h"

#include <QDataStream>
#include <QJsonArray>

namespace IxoEngine {
namespace {

const QLatin1String serverContentKey("msgContent");
const QLatin1String serverTalkerKey("strTalker");
// Counted in UTF-16 units, so a character outside the basic plane takes two.
constexpr int pushContentLength = 100;

QString pushSummary(const ChatMsgFields &msg)
{
    switch (msg.type) {
    case ChatMsgType::Text:
        return msg.content;
    case ChatMsgType::Notice:
        return JsonText::value(msg.content, ContentKey::NoticeContent).toString();
    // The remaining types go by the file name in their JSON content.
    default:
        return JsonText::value(msg.content, ContentKey::FileName).toString();
    }
}

/// Empty when the list is cut short.
std::vector<quint64> readEventMembers(BinaryReader &reader)
{
    const quint32 count = reader.readU32();
    // Checked before allocating, and by division so that a huge count can't overflow a product.
    // With 20 bytes left, 20 / 8 allows 2 ids, so a count of 3 gives an empty list.
    if (count > reader.bytesLeft() / sizeof(quint64))
        return {};
    std::vector<quint64> uids(count);
    for (quint64 &uid : uids)
        uid = reader.readU64();
    return uids;
}

} // namespace

// Each default-constructed message takes a fresh local id.
ChatMsg::ChatMsg() : Guarded(Fields{.localID = LocalId::next()}) {}

QVariant ChatMsg::decodeFromContent(const QString &key, const QVariant &fallback) const
{
    return JsonText::value(content(), key, fallback);
}

void ChatMsg::encodeToContent(const QString &key, const QVariant &value)
{
    // Reads and replaces the text in one change; a getter followed by a setter could lose an edit
    // made in between.
    change([&](Fields &own) { own.content = JsonText::with(own.content, key, value); });
}

QVariant ChatMsg::decodeFromExtra(const QString &key, const QVariant &fallback) const
{
    return JsonText::value(extra(), key, fallback);
}

void ChatMsg::encodeToExtra(const QString &key, const QVariant &value)
{
    change([&](Fields &own) { own.extra = JsonText::with(own.extra, key, value); });
}

QString ChatMsg::toSvrJsonString() const
{
    const Fields own = fields();
    return JsonText::serialize({{serverContentKey, own.content}, {serverTalkerKey, own.strTalker}});
}

void ChatMsg::fromSvrJsonString(const QString &json)
{
    const QJsonObject wrapping = JsonText::parse(json);
    const QJsonValue wrapped = wrapping.value(serverContentKey);
    change([&](Fields &own) {
        // Without a string under the content key, the whole input becomes the content, and the
        // talker stays as it was.
        own.content = wrapped.toString(json);
        if (wrapped.isString())
            own.strTalker = wrapping.value(serverTalkerKey).toString(own.strTalker);
    });
}

QString ChatMsg::makePushContent() const
{
    QString summary = pushSummary(fields()).left(pushContentLength);
    // The cut may split a surrogate pair: an emoji at units 100 and 101 leaves its high half last,
    // which is dropped, so 99 units remain.
    if (!summary.isEmpty() && std::as_const(summary).back().isHighSurrogate())
        summary.chop(1);
    return summary;
}

void ChatMsg::deserializeMentions(QDataStream &stream)
{
    qint32 count = 0;
    stream >> count;
    std::vector<quint64> uids;
    // Checking the status on each round ends the loop at the first failed read, however large the
    // count claims to be.
    for (qint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i)
        stream >> uids.emplace_back();
    // A stream that ends early leaves the old mentions; a count of 0 or less replaces them with an
    // empty list.
    if (stream.status() == QDataStream::Ok)
        setMentions(uids);
}

bool ChatMsg::isDeleted() const
{
    return get(&Fields::isRemoved) || get(&Fields::isShielded);
}

void ChatMsg::shielding(quint64 operatorUid, quint32 time, const QString &option)
{
    shield(operatorUid, time, option, false);
}

void ChatMsg::shieldingSensitive(quint64 operatorUid, quint32 time, const QString &option)
{
    shield(operatorUid, time, option, true);
}

// Serves both public variants, which differ only in isSensitive.
void ChatMsg::shield(quint64 operatorUid, quint32 time, const QString &option, bool isSensitive)
{
    change([&](Fields &own) {
        own.isShielded = true;
        own.extra = MessageMarks::withShield(own.extra, operatorUid, time, option, isSensitive);
    });
}

// Leaves isRemoved and the type alone, so a removed message still counts as deleted, and one
// turned into SensitiveWarning keeps that type.
void ChatMsg::recover()
{
    change([](Fields &own) {
        own.isShielded = false;
        own.extra = MessageMarks::withoutShield(own.extra);
    });
}

// Changes the type and the extra but doesn't set isShielded, so isDeleted() gives the same answer
// as before.
void ChatMsg::shieldSensitiveMsg(const std::vector<SensitiveWord> &words)
{
    QJsonArray infos;
    for (const auto &[wordId, level, type] : words) {
        infos.append(QJsonObject{{SensitiveKey::WordId, qint64(wordId)},
                                 {SensitiveKey::Level, qint64(level)},
                                 {SensitiveKey::Type, qint64(type)}});
    }
    // Stored as JSON text inside the extra's JSON, so a reader has to parse it a second time.
    const QString info = JsonText::serialize({{SensitiveKey::WordInfos, infos}});
    change([&](Fields &own) {
        own.type = ChatMsgType::SensitiveWarning;
        own.extra = JsonText::with(own.extra, ExtraKey::SensitiveInfo, info);
    });
}

void ChatMsg::messageToTop(quint64 msgID, quint8 operation, const QString &option)
{
    change([&](Fields &own) {
        // Only 1 pins; any other operation clears the flag, and the number still goes into the
        // mark.
        own.isMessageTop = operation == 1;
        own.extra = MessageMarks::withPin(own.extra, msgID, operation, option);
    });
}

bool ChatMsg::isValidType(ChatMsgType type)
{
    using enum ChatMsgType;
    // Both ends are included, and a number in a gap between two ranges is rejected. A new type
    // outside them must be added here to be valid.
    constexpr std::pair<ChatMsgType, ChatMsgType> namedRanges[] = {{Text, Voice},
                                                                   {File, Exam},
                                                                   {TestPaper, TestPaper},
                                                                   {MicroLesson, OwnReport},
                                                                   {RecallTip, AppendixModified},
                                                                   {HideShowTip, HideShowTip},
                                                                   {SensitiveHideShowTip, HiddenOwnReport}};
    return std::ranges::any_of(
        namedRanges, [type](const auto &range) { return range.first <= type && type <= range.second; });
}

QString ChatMsg::lmsBizTypeToString(int bizType)
{
    // The names of the activities are the client's: without its catalogue the number stands for them.
    const QByteArray id = "ID_LmsBizType_" + QByteArray::number(bizType);
    const QString name = qtTrId(id.constData());
    // qtTrId() returns the id itself when it finds no translation, so 7 then gives "7".
    return name == QLatin1String(id) ? QString::number(bizType) : name;
}

QString ChatMsg::deserializeEventData(quint16 eventType, quint64 operatorUid, quint32 length, char *data,
                                      std::vector<quint64> &uids)
{
    const auto type = ClusterEventType(eventType);
    // Uids are written as text, because many JSON readers use doubles, which are exact only up to
    // 2^53.
    QJsonObject event{{ContentKey::Type, int(type)},
                      {ContentKey::EventOperatorUid, QString::number(operatorUid)}};
    BinaryReader reader(data, length);
    // Cleared first, so an event without members doesn't hand back ids from an earlier call.
    uids.clear();
    if (type == ClusterEventType::StatusChanged) {
        // Data too short for the status gives 0.
        event.insert(ContentKey::ClusterStatus, qint64(reader.readU32()));
    } else if (type == ClusterEventType::MembersAdded || type == ClusterEventType::MembersRemoved) {
        // The caller gets the same ids as the JSON; a list cut short leaves both empty.
        uids = readEventMembers(reader);
        QJsonArray members;
        for (const quint64 uid : uids)
            members.append(QJsonObject{{ContentKey::Uid, QString::number(uid)}});
        event.insert(ContentKey::Members, members);
    }
    return JsonText::serialize(event);
}

} // namespace IxoEngine
