/*
 * Builds the binary bodies of history records by joining fields end to end, with no tags and no
 * padding, so a reader must know the field order of each kind. Integers are little-endian at the
 * width of their C++ type; byte blocks and strings follow a 32-bit length. The builders go through
 * pack(), where the argument types settle the layout, and they share no state.
 */
#include "sandbox/chat/Bodies.h"

#include "platform/common/ChatMsg.h"

#include <QFileInfo>
#include <QtEndian>

namespace Sandbox::Bodies {

using IxoEngine::ChatMsgType;

namespace {

// The width comes from T: quint16(1) becomes 01 00, while a quint64 takes eight bytes. Changing an
// argument's type therefore changes the format.
template <std::integral T>
void appendField(QByteArray &body, T value)
{
    const T ordered = qToLittleEndian(value);
    body.append(reinterpret_cast<const char *>(&ordered), sizeof ordered);
}

void appendField(QByteArray &body, const QByteArray &block)
{
    // Written for an empty block too, as four zero bytes.
    appendField(body, quint32(block.size()));
    body.append(block);
}

void appendField(QByteArray &body, const std::string &text)
{
    appendField(body, QByteArray::fromStdString(text));
}

template <typename... Fields>
QByteArray pack(const Fields &...fields)
{
    // The fold below runs left to right, so argument order is byte order.
    QByteArray body;
    (appendField(body, fields), ...);
    return body;
}

bool namesVideo(const std::string &json)
{
    static const QStringList suffixes =
        QStringLiteral("mp4 3gp mpg mpeg 3g2 avi flv wmv h264 m4v mj2 mov ogg ogv rm qt vob webm")
            .split(u' ');
    IxoEngine::ChatMsg file;
    file.setType(ChatMsgType::File);
    file.fromSvrJsonString(QString::fromStdString(json));
    const QString name = file.decodeFromContent(QStringLiteral("fileName"), QString()).toString();
    // suffix() is what follows the last dot: Trip.MP4 counts as a video, a.mp4.zip does not.
    return suffixes.contains(QFileInfo(name).suffix().toLower());
}

bool carriesData(quint16 type, const std::string &json)
{
    switch (ChatMsgType(type)) {
    case ChatMsgType::Image:
    case ChatMsgType::Voice:
    case ChatMsgType(12):
    case ChatMsgType(19):
    case ChatMsgType(20):
        return true;
    // Among files only videos have the data field, so the name inside the JSON decides the layout.
    case ChatMsgType::File:
        return namesVideo(json);
    default:
        return false;
    }
}

constexpr quint64 unusedField = 0;

} // namespace

QByteArray text(quint64 quoteMsgId, const std::string &json, const std::vector<quint64> &mentions,
                const std::string &pushContent)
{
    QByteArray body = pack(quoteMsgId, json, quint16(mentions.size()));
    for (const quint64 uid : mentions)
        appendField(body, uid);
    return body + pack(pushContent);
}

QByteArray attachment(quint64 quoteMsgId, quint16 type, const std::string &json, const QByteArray &data,
                      const std::string &pushContent)
{
    // Without data even its length is missing, whereas notice() writes an empty block.
    return carriesData(type, json) ? pack(quoteMsgId, type, json, data, pushContent)
                                   : pack(quoteMsgId, type, json, pushContent);
}

QByteArray notice(quint64 quoteMsgId, quint16 type, quint64 contentId, const std::string &json,
                  const std::string &pushContent)
{
    return pack(quoteMsgId, type, contentId, json, QByteArray(), pushContent);
}

QByteArray event(quint16 type, quint64 operatorUid, const QByteArray &data)
{
    return pack(type, operatorUid, data);
}

QByteArray recall(quint64 targetMsgId)
{
    return pack(targetMsgId);
}

QByteArray command(quint64 targetMsgId, quint8 operation, const std::string &option)
{
    return pack(targetMsgId, operation, unusedField, option);
}

QByteArray hidden(quint64 operatorUid, quint32 time, quint32 innerCommand, const QByteArray &innerBody)
{
    // The unused field and the empty string hold their places, so innerCommand starts at byte 24
    // (8 + 4 + 8 + 4).
    return pack(operatorUid, time, unusedField, std::string(), innerCommand, innerBody);
}

QByteArray warning(quint64 targetMsgId, const std::vector<SensitiveWarningChatMsgInform::WordInfo> &words)
{
    QByteArray body = pack(targetMsgId, quint32(words.size()));
    // Words are numbered by position, from 1.
    quint32 wordId = 0;
    for (const auto &word : words)
        body += pack(++wordId, word.level, word.type);
    return body;
}

} // namespace Sandbox::Bodies
