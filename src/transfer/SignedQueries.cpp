#include "transfer/SignedQueries.h"

#include "platform/base/IxoTime.h"
#include "platform/core/CoreEngine.h"
#include "platform/webproxy/IxoNetworkConfig.h"
#include "transfer/WebKeys.h"

#include <QCoreApplication>

#include <concepts>

namespace IxoChatEngine {
namespace {

struct QueryItem
{
    QueryItem(QLatin1String name, QString text) : key(name), value(std::move(text)) {}
    QueryItem(QLatin1String name, std::integral auto number) : QueryItem(name, QString::number(number)) {}
    QueryItem(const char *name, QString text) : QueryItem(QLatin1String(name), std::move(text)) {}
    QueryItem(const char *name, std::integral auto number) : QueryItem(QLatin1String(name), number) {}

    QString key;
    QString value;
};

using QueryItems = std::initializer_list<QueryItem>;

constexpr int chatAppType = 1;

QString getSource()
{
    return QStringLiteral("1");
}

QString webUrl(const char *path)
{
    return CoreEngine::instance()->getWebBaseUrl() + QLatin1String(path);
}

/// QUrlQuery reads a "%" as the start of an escape, after which the value no longer matches its signature.
void addPlainItem(QUrlQuery &query, const QString &key, QString value)
{
    query.addQueryItem(key, value.replace(u'%', QLatin1String("%25")));
}

void addItems(QUrlQuery &query, QueryItems items)
{
    for (const QueryItem &item : items)
        addPlainItem(query, item.key, item.value);
}

/// The "sign" form: the signature covers the user, the time and \a fields, which stand in key order.
QUrlQuery signQuery(QueryItems fields, const QString &ignoreSign = QStringLiteral("source,version"))
{
    QMap<QString, QString> params{{WebKey::TimeStamp, QString::number(IxoTime::getSecsSinceEpoch())},
                                  {WebKey::Uid, QString::number(CoreEngine::instance()->getCurrentUid())}};
    for (const QueryItem &field : fields)
        params.insert(field.key, field.value);

    QUrlQuery query;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        addPlainItem(query, it.key(), it.value());
    addItems(query, {{"sign", IxoNetworkConfig::getSignKey(params)},
                     {"source", getSource()},
                     {"version", QCoreApplication::applicationVersion()},
                     {"ignoreSign", ignoreSign}});
    return query;
}

/// The "signKey" form: the signature covers only the user and the time.
QUrlQuery signKeyQuery(QueryItems leading, QueryItems trailing)
{
    const qint64 time = IxoTime::getSecsSinceEpoch();
    const quint64 uid = CoreEngine::instance()->getCurrentUid();

    QUrlQuery query;
    addItems(query, {{WebKey::Uid, uid}, {WebKey::TimeStamp, time}});
    addItems(query, leading);
    addItems(query, {{"signKey", IxoNetworkConfig::getSignKey(uid, time)},
                     {"source", getSource()},
                     {"version", QCoreApplication::applicationVersion()},
                     {"login_uid", uid}});
    addItems(query, trailing);
    return query;
}

} // namespace

QString makeFileShareUrl(bool isFromClassFile)
{
    return webUrl(isFromClassFile ? "/clouddisk/api/course/shareFile" : "/clouddisk/api/shareFile");
}

QUrlQuery makeFileShareQuery(quint64 fileId, bool isFromClassFile, quint64 courseId)
{
    if (isFromClassFile)
        return signQuery(
            {{"appType", chatAppType}, {"courseFileId", fileId}, {"courseId", courseId}, {"isNew", 1}});
    return signQuery({{"appType", chatAppType}, {"fileId", fileId}, {"isNew", 1}});
}

QString makeImFileUploadUrl()
{
    return webUrl("/clouddisk/api/imUploadFile");
}

QUrlQuery makeImFileUploadQuery(const QString &fileName, qint64 fileSize, const QString &filePath)
{
    return signQuery({{"appType", chatAppType},
                      {"fileName", fileName},
                      {"filePath", filePath},
                      {"fileSize", fileSize},
                      {"fileType", 1}},
                     QStringLiteral("source,version,fileData"));
}

QString makeImFileShareUrl()
{
    return webUrl("/clouddisk/api/imShareFile");
}

QUrlQuery makeImFileShareQuery(quint64 fileId)
{
    return signQuery({{"appType", chatAppType}, {"imFileId", fileId}});
}

QString makeFileDownloadUrl()
{
    return webUrl("/clouddisk/api/downloadSharedFile");
}

QUrlQuery makeFileDownloadQuery(quint64 shareId, quint64 shareUid)
{
    return signQuery({{"shareId", shareId}, {"shareUid", shareUid}});
}

QString makeFileSaveUrl()
{
    return webUrl("/cloudspace/api/user/saveSharedFile");
}

QUrlQuery makeFileSaveQuery(quint64 shareId, qint64 folderId, quint64 shareUid, ChatMsgType msgType)
{
    return signQuery({{"folderId", folderId},
                      {"messageType", cloudMessageType(msgType)},
                      {"shareId", shareId},
                      {"shareUid", shareUid}});
}

int cloudMessageType(ChatMsgType msgType)
{
    enum {
        PlainFile = 0,
        ExamOrTest = 1,
        Homework = 2
    };
    if (msgType == ChatMsgType::Homework)
        return Homework;
    return msgType == ChatMsgType::Exam || msgType == ChatMsgType::TestPaper ? ExamOrTest : PlainFile;
}

QString makeHomeworkShareUrl()
{
    return webUrl("/homework/api/template.api.php?action=ShareTemplate");
}

QUrlQuery makeHomeworkShareQuery(quint64 fileId)
{
    return signKeyQuery({{"user_template_id", fileId}}, {});
}

QString makeHomeworkSaveUrl()
{
    return webUrl("/homework/api/template.api.php?action=SaveSharedTemplate");
}

QUrlQuery makeHomeworkSaveQuery(quint64 shareId, quint64 shareUid, qint64 folderId)
{
    return signKeyQuery({{"share_id", shareId}, {"share_uid", shareUid}, {"folderId", folderId}}, {});
}

QString makeExamShareUrl()
{
    return webUrl("/api/exam.api.php?action=resourceShareForwarding");
}

QUrlQuery makeExamShareQuery(quint64 fileId, int type)
{
    return signKeyQuery({}, {{"shareType", type}, {"resourceId", fileId}});
}

QString makeExamSaveUrl()
{
    return webUrl("/api/exam.api.php?action=saveShare");
}

QUrlQuery makeExamSaveQuery(quint64 shareId, quint64 shareUid, int folderType)
{
    return signKeyQuery({}, {{"shareId", shareId}, {"share_uid", shareUid}, {"folderId", folderType}});
}

} // namespace IxoChatEngine
