/*
 * Fetches pages of a class's chat history over HTTP and turns their JSON records into messages.
 * The reply to requestInClassPage() goes to the caller's callback; inClassRecordsOf() takes the
 * records out of it, and readInClassPage() makes messages of them. Records that give no message to
 * show are counted, so that the page still accounts for them.
 */
#include "inclass/InClassHistory.h"

#include "inclass/InClassFilter.h"
#include "platform/base/IxoTime.h"
#include "platform/common/MessageKeys.h"
#include "platform/core/CoreEngine.h"
#include "platform/serverproxy/Codes.h"
#include "platform/webproxy/IxoNetworkUtil.h"
#include "support/Logging.h"
#include "transfer/ChatImageFiles.h"
#include "transfer/TransferContent.h"
#include "transfer/WebKeys.h"

#include <QJsonDocument>

namespace IxoChatEngine {

namespace {

/// Reads numbers and numeric texts alike.
class HistoryRecord
{
public:
    explicit HistoryRecord(const QJsonValue &record) : m_json(record.toObject()) {}

    // The detour through QVariant is what reads both 42 and "42" as 42; QJsonValue's own number
    // conversions give the default for a text. A missing key gives 0.
    quint64 number(const char *key) const { return value(key).toVariant().toULongLong(); }
    QString text(const char *key) const { return value(key).toVariant().toString(); }
    // A missing value, or one that isn't an object, gives "{}".
    QString json(const char *key) const
    {
        return QString::fromUtf8(QJsonDocument(value(key).toObject()).toJson(QJsonDocument::Compact));
    }

private:
    QJsonValue value(const char *key) const { return m_json.value(QLatin1String(key)); }

    QJsonObject m_json;
};

ChatInClassMessagePtr messageOfHistoryRecord(const HistoryRecord &record)
{
    const ContactsInClassID receiver(record.number("CID"), quint8(record.number("GroupID")),
                                     record.number("SID"), record.number("CourseID"));
    auto msg = std::make_shared<ChatInClassMessage>(
        receiver, record.number("SourceUID"), QString(), quint32(record.number("MsgID")),
        quint32(record.number("MsgSubID")), MessageType(record.number("Type")), record.json("Option"),
        quint32(record.number("Timestamp")), ChatInClassMessage::SendStatus::Sent, QString());

    // The comparison is exact. A status other than these two leaves both flags false.
    const QString status = record.text("Status");
    msg->setIsUndone(status == QLatin1String("Recalled"));
    msg->setIsDeleted(status == QLatin1String("Hide"));
    if (status != QLatin1String("Read"))
        msg->setOperateUid(record.number("HandlerUID"));
    return msg;
}

// The picture comes inside the record as Base64 text. Its image id and file name are derived from
// the message, which must be complete by then.
void restoreHistoryImage(ChatInClassMessage &msg, const HistoryRecord &record)
{
    inClassImages.saveThumbnail(imageIdOf(msg), QByteArray::fromBase64(record.text("Data").toUtf8()));
    msg.encodeToExtra(ExtraKey::FileName, makeImageName(msg.time()));
}

} // namespace

void requestInClassPage(const InClassPageQuery &query, QObject *context,
                        std::function<void(const IxoNetworkResult &)> onReply)
{
    IxoNetworkUtil::RequestParams form{
        {WebKey::Uid, QString::number(CoreEngine::instance()->getCurrentUid())},
        {WebKey::TimeStamp, QString::number(IxoTime::getSecsSinceEpoch())},
        {QStringLiteral("schoolId"), QString::number(query.id.schoolId())},
        {QStringLiteral("classId"), QString::number(query.id.id())},
        {QStringLiteral("startTime"), QString::number(query.startTime)},
        {QStringLiteral("groupId"), QString::number(query.id.groupId())},
        {QStringLiteral("msgNum"), QString::number(query.count)},
        {QStringLiteral("msgType"), QString::number(query.identity)},
    };
    // 0 means that there is no last message to continue from, so the field is left out.
    if (query.lastMsgId != 0)
        form.insert(QStringLiteral("lastMsgId"), QString::number(query.lastMsgId));

    const QString url = IxoNetworkUtil::buildApiUrl(QStringLiteral("classroomchat/getChatList"), QString());
    // The callback is moved into the lambda because the reply comes after this function has
    // returned.
    IxoNetworkUtil::instance()->postUrlEncoded(url, form)->run(
        context, [onReply = std::move(onReply)](const std::shared_ptr<IxoNetworkResult> &result) {
            onReply(*result);
        });
}

std::optional<QJsonArray> inClassRecordsOf(const IxoNetworkResult &result)
{
    // Unlike the other services, this one reports success as error number 0.
    const QJsonDocument reply = QJsonDocument::fromJson(result.getBytesData());
    // A successful reply whose "data" is missing or no array gives an empty array, so callers can
    // tell "no records" from the failure that std::nullopt reports.
    if (result.qtNetworkError() == 0 && result.getErrorNo() == 0 && reply.isObject())
        return reply.object().value(QLatin1String("data")).toArray();

    // One arg() call fills in the three texts together; with chained calls, a "%2" inside the URL
    // would be taken for a place marker.
    qCInfo(lcInClass).noquote() << QStringLiteral("url:%1, errorNo=%2, errorString:%3")
                                       .arg(result.getUrl(), QString::number(result.getErrorNo()),
                                            result.getErrorInfoError());
    return std::nullopt;
}

// Works on the raw record, so commands are sorted out before a message is built. A record without
// "Cmd" reads as command 0.
bool isInClassCommand(const QJsonValue &record)
{
    const quint64 command = HistoryRecord(record).number("Cmd");
    return command == MessageCode::InClassRecall || command == MessageCode::InClassHideRecover;
}

// Keeps the order of the records. Of 20 records with 2 commands and 3 senders that the filter
// rejects, 15 become messages and delCount is 5, so the two add up to the size of the reply.
InClassPage readInClassPage(const QJsonArray &records, const InClassFilter &filter)
{
    InClassPage page;
    for (const QJsonValue &json : records) {
        const HistoryRecord record(json);
        const auto msg = isInClassCommand(json) ? nullptr : messageOfHistoryRecord(record);
        if (!msg || !filter.passesHistoryFrom(msg->senderUid())) {
            ++page.delCount;
            continue;
        }
        // Done after the filter, so that no thumbnail is saved for a message that is left out.
        if (msg->type() == MessageType::Image)
            restoreHistoryImage(*msg, record);
        page.messages.append(msg);
    }
    qCInfo(lcInClass) << "on reply get chat msg list, sync chat list, msgList:" << page.messages.size();
    return page;
}

} // namespace IxoChatEngine
