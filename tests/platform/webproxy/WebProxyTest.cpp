/*
 * Runs the network layer against a sandbox web service: single requests, uploads to the cloud, and
 * transfers that register, share, save or download a file. Each test tells the service how to
 * answer a path (reply, refuse, fail or stay silent), starts the work and then waits, because
 * results arrive later through handlers or signals. The upload and transfer managers are
 * singletons that outlive a test, while the service, the folder and the signal logs belong to the
 * fixture. A transfer is followed by its task id and by its position in the log of ends, so the
 * tests wait for the first, second or third end in order.
 */
#include "harness/LogCapture.h"
#include "harness/Printers.h"
#include "harness/SignalLog.h"
#include "platform/webproxy/FileTransferManager.h"
#include "platform/webproxy/FileUploadManager.h"
#include "platform/webproxy/IxoNetworkConfig.h"
#include "platform/webproxy/IxoNetworkRequestUtil.h"
#include "platform/webproxy/IxoNetworkUtil.h"
#include "sandbox/web/WebService.h"

#include <QJsonArray>
#include <QNetworkReply>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

using namespace Sandbox;
using namespace Testing;
using Status = FileTransferStatus;

namespace {

QByteArray contentsOf(const QString &path)
{
    // A file that cannot be opened yields a text instead of nothing, so that it is not mistaken
    // for an empty file.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
}

QUrlQuery signedQuery(QMap<QString, QString> params)
{
    // The signature is worked out before the insertion, so it covers the other parameters and not
    // itself. A parameter added afterwards makes it invalid.
    params.insert("sign", IxoNetworkConfig::getSignKey(params));
    QUrlQuery query;
    // QUrlQuery expects values that are already encoded. Without this an & in a file name would
    // start a new parameter; a+b goes out as a%2Bb.
    for (auto it = params.begin(); it != params.end(); ++it)
        query.addQueryItem(it.key(), QUrl::toPercentEncoding(it.value()));
    return query;
}

class WebProxyTest : public testing::Test
{
protected:
    // What startUpload() learns of one upload. The state stays empty until the upload has ended,
    // which is what the tests wait for.
    struct Upload
    {
        QString taskId;
        std::optional<UploadState> state;
        QString objectPath;
        qint64 size = 0;
    };

    // A test also fails when Qt logged a warning during it, even if its own checks passed.
    void TearDown() override { EXPECT_EQ(log.qtWarnings(), QStringList()); }

    static QString url(const QString &path) { return IxoNetworkUtil::buildApiUrl(path); }

    IxoNetworkResult resultOf(const IxoNetworkTaskPtr &task)
    {
        // Declared before the receiver and therefore destroyed after it. If the wait times out, a
        // late answer finds its receiver gone and does not write into a dead local.
        IxoNetworkResultPtr result;
        QObject receiver;
        task->run(&receiver, [&](IxoNetworkResultPtr ended) { result = std::move(ended); });
        EXPECT_TRUE(waitUntil([&] { return result != nullptr; }));
        // After a timeout the caller still gets a result to inspect, one with error -1, instead of
        // a null pointer.
        return result ? *result : IxoNetworkResult({}, -1, {}, {});
    }

    // Waits until the service has seen that many requests for the path since the test began. Tests
    // use it before they abort, so that the request is really under way.
    bool arrived(const QString &path, size_t count = 1) const
    {
        return waitUntil([&] { return web.requests(path).size() >= count; });
    }

    QString write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The file is closed on return, which flushes it, so the caller can hand the path on at
        // once.
        return file.fileName();
    }

    bool startUpload(const QString &path, Upload &upload)
    {
        // The end is posted to the context, so the upload is written from the event loop of the
        // test, whichever thread reports it. It is captured by reference and has to outlive the
        // end; its task id, set by the call below, is carried over.
        const auto onEnd = [&](const QString &, UploadState state, const QString &objectPath, qint64 size) {
            ixo_async::post(&context, [=, &upload] { upload = {upload.taskId, state, objectPath, size}; });
        };
        return FileUploadManager::instance()->requestUploadChatFile(
            path, onEnd, upload.taskId,
            QSharedPointer<UploadPathPrefixPod>::create("01", TokenFlag::ChatFile, false, QString(),
                                                        QString(), QString()));
    }

    QString startDownload(quint64 shareId, const QString &target)
    {
        // A return value of 0 says only that the download was started. How it went is seen in the
        // log of ends.
        QString taskId;
        EXPECT_EQ(transfers->download(url(WebPath::downloadSharedFile),
                                      signedQuery({{"shareId", QString::number(shareId)}}), target, taskId,
                                      web.fileServerUrl()),
                  0);
        return taskId;
    }

    quint64 sharedFile(const QByteArray &bytes)
    {
        return web.disk().addShare(web.disk().addFile("a.bin", bytes));
    }

    // Members are built in this order and destroyed in reverse. The log comes first so that it
    // covers the others from start to finish, and the log of ends comes last because it connects
    // to the transfers pointer above it.
    LogCapture log;
    QObject context;
    QTemporaryDir folder;
    WebService web;
    IxoNetworkUtil *const http = IxoNetworkUtil::instance();
    FileTransferManager *const transfers = FileTransferManager::instance();
    SignalLog<const QString &, Status, const QJsonObject &, int, int> ends{
        transfers, &FileTransferManager::updateStatus};
};

TEST(TransferState, MergeReplacesOnlyItsOwnKind)
{
    using namespace FileTransferStatusOp;
    EXPECT_EQ(mergeTransferStatus(0, Status::ShareInProgress), 0x8000);
    EXPECT_EQ(mergeTransferStatus(0x10 | 0x200 | 0x10000, Status::DownloadComplete), 0x10 | 0x800 | 0x10000);
    EXPECT_EQ(clearTransferStatus(0x3 | 0x4000, Status::Upload), 0x4000);
    // None belongs to no kind, so clearing it changes nothing.
    EXPECT_EQ(clearTransferStatus(0x4000, Status::None), 0x4000);
    EXPECT_EQ(transferType(Status::SaveComplete), Status::Save);
}

TEST_F(WebProxyTest, EveryKindOfRequestDeliversItsParametersUnchanged)
{
    const QString path = "api.php?action=echo";
    // Every piece can go wrong in some encoding: + may turn into a space, & and = may split the
    // pair, %41 may be decoded to A, and quotes or the line end may break a multipart body.
    const QString text = "a+b c&d=e%41 \"课\"\r\n";
    web.setReply(path, QJsonObject{{"n", 3}});

    // The four methods share one signature, so a single table of member pointers covers them. A
    // get has no body and thus no content type.
    const std::pair<decltype(&IxoNetworkUtil::get), QString> kinds[] = {
        {&IxoNetworkUtil::get, ""},
        {&IxoNetworkUtil::post, "application/json"},
        {&IxoNetworkUtil::postUrlEncoded, "application/x-www-form-urlencoded"},
        {&IxoNetworkUtil::postMultiPart, "multipart/form-data"},
    };
    for (const auto &[make, contentType] : kinds) {
        SCOPED_TRACE(qPrintable(contentType));
        // The number does not fit 32 bits, and written out as a double with default precision it
        // would lose digits.
        const auto result = resultOf((http->*make)(url(path), {{"text", text}, {"UID", 1234567890123ULL}}));
        EXPECT_TRUE(result.succeeded());
        EXPECT_EQ(result.getErrorNo(), 1);
        EXPECT_EQ(result.getDataJsonObject().value("n").toInt(), 3);

        const WebRequest request = web.requests(path).back();
        // Cuts off what follows the type, such as the boundary of a multipart body.
        EXPECT_EQ(request.contentType.section(';', 0, 0), contentType);
        EXPECT_EQ(request.value("text"), text);
        EXPECT_EQ(request.value("UID"), "1234567890123");
    }
}

TEST_F(WebProxyTest, FailuresEndWithAResult)
{
    web.refuse("refused", 77);
    // A refusal is still a completed request: succeeded() tells of the network, getErrorNo() of
    // the answer, where 1 stood for success in the test above.
    const auto refused = resultOf(http->get(url("refused")));
    EXPECT_TRUE(refused.succeeded());
    EXPECT_EQ(refused.getErrorNo(), 77);
    EXPECT_EQ(refused.getErrorInfoError(), "refused");

    const auto missing = resultOf(http->get(url("missing")));
    EXPECT_EQ(missing.qtNetworkError(), QNetworkReply::ContentNotFoundError);
    EXPECT_EQ(missing.getErrorNo(), 0);
    EXPECT_EQ(missing.getUrl(), url("missing"));

    // The file exists, so the error comes from its scheme and not from a missing file. A request
    // must not read local files.
    const auto local = resultOf(http->get(QUrl::fromLocalFile(write("secret", "x")).toString()));
    EXPECT_EQ(local.qtNetworkError(), QNetworkReply::ProtocolUnknownError);

    web.staySilent("silent");
    const auto task = http->get(url("silent"));
    task->setTimeout(20);
    EXPECT_EQ(resultOf(task).qtNetworkError(), QNetworkReply::TimeoutError);
}

TEST_F(WebProxyTest, HandlersRunOnTheirContextsThreadAndNotAfterItsEnd)
{
    // Keeps the answer back, so that the receiver is certain to be gone before it comes.
    web.staySilent(WebPath::translate);
    auto doomed = std::make_unique<QObject>();
    const auto orphan = http->post(url(WebPath::translate), {});
    // Shows that the task did end. Without it, a handler that never ran would prove nothing.
    SignalLog orphanEnds(orphan.get(), &IxoNetworkTask::sigTaskOver);
    orphan->run(doomed.get(), [](auto) { FAIL(); });
    doomed.reset();

    std::atomic<QThread *> ranOn = nullptr;
    // The calling thread is over before its answer can be handled, so the handler has to run on
    // the thread of the context instead.
    std::thread([&] {
        http->get(url("kept"))->run(&context, [&](auto) { ranOn = QThread::currentThread(); });
    }).join();
    web.restore(WebPath::translate);

    ASSERT_TRUE(orphanEnds.waitFor());
    ASSERT_TRUE(waitUntil([&] { return ranOn != nullptr; }));
    EXPECT_EQ(ranOn, context.thread());
    drain(&context);
}

TEST_F(WebProxyTest, ATranslationIsAnsweredOnceOnItsContextsThreadAndNotAfterItsEnd)
{
    using Answer = std::tuple<QThread *, QString, int>;
    std::vector<Answer> answers;
    auto doomed = std::make_unique<QObject>();
    web.staySilent(WebPath::translate);
    const auto translate = [&](QObject *receiver) {
        IxoNetworkRequestUtil::requestTranslate(
            receiver, "hi", "en", "zh", [&](auto dest, int, int errorNo, auto) {
                answers.emplace_back(QThread::currentThread(), dest, errorNo);
            });
    };
    std::thread([&] {
        translate(doomed.get());
        translate(&context);
    }).join();
    // Both requests must have reached the service before one receiver goes, or the test would not
    // cover an answer that finds its receiver gone.
    ASSERT_TRUE(arrived(WebPath::translate, 2));
    doomed.reset();
    web.restore(WebPath::translate);

    ASSERT_TRUE(waitUntil([&] { return !answers.empty(); }));
    // A complete further request gives a wrong second answer time to arrive before the answers are
    // compared.
    resultOf(http->get(url("later")));
    drain(&context);
    // Comparing the whole list checks the count as well: one answer for the living receiver and
    // none for the destroyed one.
    EXPECT_EQ(answers, std::vector{Answer(context.thread(), WebService::translation("hi", "zh"), 52000)});
}

TEST_F(WebProxyTest, AnAbortedTaskSettlesItsFutureOnce)
{
    web.staySilent("silent");
    const auto task = http->get(url("silent"));
    SignalLog over(task.get(), &IxoNetworkTask::sigTaskOver);
    int error = 0;
    task->run().then(&context, [&](IxoNetworkResultPtr result) { error = result->qtNetworkError(); });
    // Aborting earlier could hit a request that was never sent.
    ASSERT_TRUE(arrived("silent"));

    task->abort();
    // The second abort must not end the task again; the request after it leaves time for a second
    // signal to show up in the count.
    task->abort();
    resultOf(http->get(url("later")));
    ASSERT_TRUE(waitUntil([&] { return error == QNetworkReply::OperationCanceledError; }));
    EXPECT_EQ(over.count(), 1);
}

TEST_F(WebProxyTest, AFileTravelsToTheCloudAndBack)
{
    const QString name = "100% a+b #1 课.bin";
    // Three million bytes, then none. The second pass downloads onto the copy left by the first,
    // so an empty file has to replace a long one.
    for (const QByteArray &bytes : {QByteArray("0123456789").repeated(300000), QByteArray()}) {
        // Each pass counts its ends from one again: upload, share, download.
        ends.clear();
        SignalLog sent(FileUploadManager::instance(), &FileUploadManager::uploadProgress);
        SignalLog ready(transfers, &FileTransferManager::transferReady);
        SignalLog received(transfers, &FileTransferManager::updateProcess);

        Upload upload;
        ASSERT_TRUE(startUpload(write(name, bytes), upload));
        ASSERT_TRUE(waitUntil([&] { return upload.state.has_value(); }));
        ASSERT_EQ(upload.state, UploadState::Complete);
        EXPECT_EQ(QFileInfo(upload.objectPath).fileName(), name);

        QString taskId;
        // The object is in the cloud by now; this step makes it known to the service by its path
        // and size. Its end supplies the imFileId for sharing, and the end of that supplies the
        // shareId for the download.
        transfers->uploadFilePath(url(WebPath::imUploadFile),
                                  signedQuery({{"fileName", name},
                                               {"filePath", upload.objectPath},
                                               {"fileSize", QString::number(upload.size)}}),
                                  taskId);
        ASSERT_TRUE(ends.waitFor(1));
        ASSERT_EQ(std::get<Status>(ends.last()), Status::UploadComplete);

        // Going through a variant accepts the id as a JSON number or as text.
        const QString fileId = std::get<QJsonObject>(ends.last()).value("imFileId").toVariant().toString();
        transfers->share(url(WebPath::imShareFile), signedQuery({{"imFileId", fileId}}), taskId);
        ASSERT_TRUE(ends.waitFor(2));
        ASSERT_EQ(std::get<Status>(ends.last()), Status::ShareComplete);

        const QString target = folder.filePath("copy");
        taskId = startDownload(std::get<QJsonObject>(ends.last()).value("shareId").toString().toULongLong(),
                               target);
        ASSERT_TRUE(ends.waitFor(3));
        EXPECT_EQ(ends.last(),
                  std::tuple(taskId, Status::DownloadComplete, QJsonObject{{"filePath", target}}, 0, 1));
        EXPECT_EQ(ready.last(), std::tuple(taskId, name));
        // Compared inside EXPECT_TRUE so that a failure does not print millions of bytes.
        EXPECT_TRUE(contentsOf(target) == bytes);
        // An empty file need not report any progress, so there may be no last entry to look at.
        if (!bytes.isEmpty()) {
            EXPECT_EQ(sent.last(), std::tuple(upload.taskId, bytes.size(), bytes.size()));
            EXPECT_EQ(std::get<3>(received.last()), bytes.size());
        }
    }
}

TEST_F(WebProxyTest, ADownloadThatDoesNotCompleteLeavesItsTargetAlone)
{
    const QString target = write("target", "old");
    const quint64 shareId = sharedFile("new");
    // Waits for the end with that number and returns its status, or None if it does not come.
    const auto endsAs = [&](int count) {
        return ends.waitFor(count) ? std::get<Status>(ends.last()) : Status::None;
    };

    // No share has this id, so the download fails before there is a file to fetch.
    startDownload(shareId + 1, target);
    EXPECT_EQ(endsAs(1), Status::DownloadFailed);
    startDownload(shareId, folder.filePath("no/such/folder"));
    EXPECT_EQ(endsAs(2), Status::DownloadFailed);

    web.fail(WebPath::files);
    startDownload(shareId, target);
    EXPECT_EQ(endsAs(3), Status::DownloadFailed);

    web.staySilent(WebPath::files);
    const QString taskId = startDownload(shareId, target);
    // Requests are counted over the whole test and the failed download has already made one.
    // Waiting for a single request would return before the stalled one is there.
    ASSERT_TRUE(arrived(WebPath::files, 2));
    EXPECT_EQ(transfers->closeTransfer(taskId), 0);
    EXPECT_EQ(endsAs(4), Status::DownloadCancelled);
    // A task that has ended can no longer be closed.
    EXPECT_NE(transfers->closeTransfer(taskId), 0);

    EXPECT_EQ(contentsOf(target), "old");
    // Hidden files are listed too, so a partial download left behind under a dot name would be
    // noticed.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"target"});
}

TEST_F(WebProxyTest, StalledDownloadsDoNotHoldUpOtherRequests)
{
    // Twice the six connections that QNetworkAccessManager opens to one host at a time. Sharing
    // them with other requests would leave the post below waiting.
    constexpr int downloads = 12;
    web.staySilent(WebPath::files);
    SignalLog ready(transfers, &FileTransferManager::transferReady);
    QString lastTaskId;
    for (int i = 0; i < downloads; ++i)
        lastTaskId = startDownload(sharedFile("x"), folder.filePath(QString::number(i)));
    ASSERT_TRUE(ready.waitFor(downloads));
    EXPECT_TRUE(resultOf(http->post(url(WebPath::robotSession), {})).succeeded());

    transfers->closeTransfer(lastTaskId);
    // The cancelled download has to end before the service answers again, or it might still
    // complete. The remaining 11 then bring the count to 12 and leave 11 files.
    ASSERT_TRUE(ends.waitFor(1));
    web.restore(WebPath::files);
    ASSERT_TRUE(ends.waitFor(downloads));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), downloads - 1);
}

TEST_F(WebProxyTest, UploadsReportRefusalAndAbort)
{
    // Refused, and yet ended as failed like any other upload, and not inside the call.
    for (const QString &path : {folder.path(), folder.filePath("missing")}) {
        Upload unreadable;
        EXPECT_FALSE(startUpload(path, unreadable));
        EXPECT_NE(unreadable.taskId, "");
        EXPECT_FALSE(unreadable.state.has_value());
        ASSERT_TRUE(waitUntil([&] { return unreadable.state.has_value(); }));
        EXPECT_EQ(unreadable.state, UploadState::Failed);
        EXPECT_EQ(unreadable.objectPath, "");
    }
    QString taskId;
    std::atomic<int> ended = 0;
    // A null path prefix is refused as well, and still reports exactly one end. This handler is
    // not posted to the context, hence the atomic counter.
    EXPECT_FALSE(FileUploadManager::instance()->requestUploadChatFile(
        write("kept", "x"), [&](auto...) { ++ended; }, taskId, nullptr));
    EXPECT_TRUE(waitUntil([&] { return ended == 1; }));
    // None of the three refused uploads got as far as the service.
    EXPECT_TRUE(web.requests(WebPath::objectUpload).empty());

    // Here the service does the refusing, so the call itself succeeds and the failure comes with
    // the end.
    web.refuse(WebPath::objectUpload);
    Upload refused;
    ASSERT_TRUE(startUpload(write("a", "x"), refused));
    ASSERT_TRUE(waitUntil([&] { return refused.state == UploadState::Failed; }));
    EXPECT_EQ(refused.objectPath, "");

    // With no answer coming, the upload cannot complete before it is aborted.
    web.staySilent(WebPath::objectUpload);
    Upload aborted;
    ASSERT_TRUE(startUpload(write("b", "x"), aborted));
    EXPECT_TRUE(FileUploadManager::instance()->abortUpload(aborted.taskId, false));
    ASSERT_TRUE(waitUntil([&] { return aborted.state == UploadState::Aborted; }));
    EXPECT_FALSE(FileUploadManager::instance()->abortUpload(aborted.taskId, false));
}

TEST_F(WebProxyTest, SharesAndSavesEndInTheirOwnKind)
{
    QString taskId;
    // A URL without a host is turned down at once: no task id and no end, so the next share is the
    // first in the log.
    EXPECT_NE(transfers->share(QUrl("/no/host"), {}, taskId), 0);
    EXPECT_EQ(taskId, "");

    QUrlQuery tampered = signedQuery({{"fileId", "7"}});
    // Added after signing, so the signature no longer matches and the service refuses the share.
    // The end carries its error number and still counts as a failed share.
    tampered.addQueryItem("UID", "8");
    transfers->share(url(WebPath::shareFile), tampered, taskId);
    ASSERT_TRUE(ends.waitFor(1));
    EXPECT_EQ(ends.last(),
              std::tuple(taskId, Status::ShareFailed, QJsonObject(), 0, WebResponse::badSignatureErrorNo));

    transfers->saveToOrgCloud(url(WebPath::orgSaveSharedFile), {{"shareId", 7}}, taskId);
    ASSERT_TRUE(ends.waitFor(2));
    EXPECT_EQ(std::get<Status>(ends.last()), Status::SaveComplete);

    SignalLog batches(transfers, &FileTransferManager::updateBatchShareStatus);
    transfers->batchShare(url(WebPath::orgShare), {{"orgFileIds", "7"}}, taskId);
    ASSERT_TRUE(batches.waitFor(1));
    EXPECT_EQ(std::get<QJsonObject>(batches.last()).value("data").toArray().size(), 1);
    // Unlike share() above, a batch share to an unusable address reports its failure through the
    // signal.
    transfers->batchShare("nowhere", {}, taskId);
    ASSERT_TRUE(batches.waitFor(2));
    EXPECT_NE(std::get<2>(batches.last()), 0);
    // Batch shares have a signal of their own and add nothing to the ends of single transfers.
    EXPECT_EQ(ends.count(), 2);
}

} // namespace
