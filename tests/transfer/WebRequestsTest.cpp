#include "harness/Printers.h"
#include "platform/core/CoreEngine.h"
#include "platform/webproxy/IxoNetworkConfig.h"
#include "platform/webproxy/IxoNetworkResult.h"
#include "transfer/SignedQueries.h"
#include "transfer/TaskMap.h"
#include "transfer/TransferContent.h"
#include "transfer/WebReply.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <future>

using namespace IxoChatEngine;

namespace {

/// The items in their order, without the values that change from run to run.
QString outline(const QUrlQuery &query)
{
    const QStringList changing{"timeStamp", "sign", "signKey", "version"};
    QStringList items;
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded))
        items += changing.contains(key) ? key : key + '=' + value;
    return items.join(' ');
}

TEST(SignedQueries, AddressesItemsAndOrder)
{
    CoreEngine::instance()->signIn(42, "Ann");
    CoreEngine::instance()->setWebBaseUrl("B");
    const QString tail = " timeStamp sign source=1 version ignoreSign=source,version";
    const QString keyed = " signKey source=1 version login_uid=42";

    const std::tuple<QString, QUrlQuery, QString> cases[] = {
        {makeFileShareUrl(), makeFileShareQuery(7, false, 99),
         "B/clouddisk/api/shareFile UID=42 appType=1 fileId=7 isNew=1" + tail},
        {makeFileShareUrl(true), makeFileShareQuery(7, true, 99),
         "B/clouddisk/api/course/shareFile UID=42 appType=1 courseFileId=7 courseId=99 isNew=1" + tail},
        {makeImFileShareUrl(), makeImFileShareQuery(~0ULL),
         "B/clouddisk/api/imShareFile UID=42 appType=1 imFileId=18446744073709551615" + tail},
        {makeImFileUploadUrl(), makeImFileUploadQuery("n", 5LL << 30, "p/n"),
         "B/clouddisk/api/imUploadFile UID=42 appType=1 fileName=n filePath=p/n fileSize=5368709120 "
         "fileType=1"
             + tail + ",fileData"},
        {makeFileDownloadUrl(), makeFileDownloadQuery(7, 8),
         "B/clouddisk/api/downloadSharedFile UID=42 shareId=7 shareUid=8" + tail},
        {makeFileSaveUrl(), makeFileSaveQuery(7, -3, 8, ChatMsgType(9)),
         "B/cloudspace/api/user/saveSharedFile UID=42 folderId=-3 messageType=2 shareId=7 shareUid=8" + tail},
        {makeHomeworkShareUrl(), makeHomeworkShareQuery(7),
         "B/homework/api/template.api.php?action=ShareTemplate UID=42 timeStamp user_template_id=7" + keyed},
        {makeHomeworkSaveUrl(), makeHomeworkSaveQuery(7, 8, -3),
         "B/homework/api/template.api.php?action=SaveSharedTemplate UID=42 timeStamp share_id=7 share_uid=8 "
         "folderId=-3"
             + keyed},
        {makeExamShareUrl(), makeExamShareQuery(5, 1),
         "B/api/exam.api.php?action=resourceShareForwarding UID=42 timeStamp" + keyed
             + " shareType=1 resourceId=5"},
        {makeExamSaveUrl(), makeExamSaveQuery(7, 8, -1),
         "B/api/exam.api.php?action=saveShare UID=42 timeStamp" + keyed
             + " shareId=7 share_uid=8 folderId=-1"},
    };
    for (const auto &[url, query, expected] : cases)
        EXPECT_EQ(QString(url + ' ' + outline(query)), expected);

    for (const auto &[msgType, cloudType] : {std::pair(6, 0), {14, 1}, {16, 1}})
        EXPECT_EQ(cloudMessageType(ChatMsgType(msgType)), cloudType);
}

TEST(SignedQueries, SignaturesMatchTheValuesAsTheyAreRead)
{
    for (const QString name : {"50%41 %1.txt", "100%", "a+b&c=d#e 课"}) {
        QMap<QString, QString> items;
        for (const auto &[key, value] : makeImFileUploadQuery(name, 1, "p").queryItems(QUrl::FullyDecoded))
            items.insert(key, value);
        const QString sign = items.take("sign");
        for (const char *key : {"source", "version", "ignoreSign"})
            items.remove(key);

        EXPECT_EQ(items.value("fileName"), name);
        EXPECT_EQ(sign, IxoNetworkConfig::getSignKey(items));
    }

    const QUrlQuery query = makeExamShareQuery(5, 1);
    EXPECT_EQ(query.queryItemValue("signKey"),
              IxoNetworkConfig::getSignKey(query.queryItemValue("UID").toULongLong(),
                                           query.queryItemValue("timeStamp").toLongLong()));
}

TEST(TransferContent, TextsAsPeersAndTheDatabaseSeeThem)
{
    const qint64 time = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)).toSecsSinceEpoch();
    const std::pair<QString, QString> cases[] = {
        {makeImageContent(0, ~0ULL, "a"),
         R"({"fileAttr":"0","fileId":"a","shareId":"0","shareUid":"18446744073709551615"})"},
        {makeFileContent(1, 2, "n"),
         R"({"fileName":"n","fileSize":"0","shareId":"1","shareUid":"2","sourceType":"0","videoLength":"0"})"},
        {makeFileContent(1, 2, "n", 3, 4, FileSource::CloudDisk, true),
         R"({"fileName":"n","fileSize":"3","isMicrolecture":true,"shareId":"1","shareUid":"2","sourceType":"1",)"
         R"("videoLength":"4"})"},
        {makeImageOptions("Ann", "{}", "Art"), R"({"content":"{}","courseName":"Art","strTalker":"Ann"})"},
        {makeTransferExtra(FileTransferStatus::UploadInProgress, "/d/n.png"),
         R"({"fileName":"n.png","localPath":"/d/n.png","transferState":2})"},
        {makeTransferExtra(FileTransferStatus::ShareInProgress, {}),
         R"({"fileName":"","localPath":"","transferState":32768})"},
        {makeInClassTransferExtra(FileTransferStatus::UploadInProgress, "/d/n.png"),
         R"({"fileName":"n.png","localPath":"/d/n.png","transferState":2})"},
        {makeInClassTransferExtra(FileTransferStatus::UploadComplete, "n.png"),
         R"({"fileName":"n.png","localPath":"n.png","transferState":16})"},
        {makeImageName(time, "my.photo.JPG"), "Velisto_20240305140709.JPG"},
        {makeImageName(time, "photo"), "Velisto_20240305140709.photo"},
    };
    for (const auto &[made, expected] : cases)
        EXPECT_EQ(made, expected);
}

TEST(WebReply, OnlyErrorNumberOneWithoutANetworkErrorIsOk)
{
    const QByteArray good = R"({"error_info":{"errno":1},"data":{"n":3}})";
    const WebReply reply = WebReply::of({"url", 0, {}, good});
    EXPECT_TRUE(reply.ok());
    EXPECT_EQ(reply.data.value("n").toInt(), 3);

    const std::pair<IxoNetworkResult, QString> failures[] = {
        {{"url", 4, "late", good}, "networkError=4, errorNo=-1, errorString=late"},
        {{"url", 0, {}, R"({"error_info":{"errno":7,"error":"no %1"}})"},
         "networkError=0, errorNo=7, errorString=no %1"},
        {{"url", 0, {}, "<html>"}, "networkError=0, errorNo=0, errorString="},
    };
    for (const auto &[result, line] : failures) {
        EXPECT_FALSE(WebReply::of(result).ok());
        EXPECT_EQ(WebReply::of(result).failureLine(), line);
    }
}

TEST(TaskMap, AReportThatOvertakesItsStartFindsTheEntry)
{
    TaskMap<int> tasks;
    std::future<std::optional<int>> report;
    tasks.start(7, [&](QString &taskId) {
        taskId = "a";
        report = std::async(std::launch::async, [&] { return tasks.take("a"); });
        EXPECT_EQ(report.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
        return 0;
    });
    EXPECT_EQ(report.get(), 7);
    EXPECT_FALSE(tasks.find("a"));

    EXPECT_EQ(tasks.start(8, [](QString &) { return 2; }), 2);
    EXPECT_FALSE(tasks.findTaskId([](int) { return true; }));
}

} // namespace
