#include "MediaTest.h"

#include "platform/serverproxy/GroupChatRequests.h"

#include <QBuffer>
#include <QImageReader>

#include <atomic>

using namespace IxoEngine;
using namespace Testing;

namespace {

using SendFiles = MediaTest;

constexpr auto Complete = [](FileTransferStatus kind) { return FileTransferStatusOp::complete(kind); };

} // namespace

TEST_F(SendFiles, LocalFileTravelsWithProgressAndComesBackWithTheSameBytes)
{
    SignalLog shown(engine, &ChatEngine::receiveChatMsg);
    SignalLog progress(engine, &ChatEngine::updateTransferProcess);
    SignalLog status(engine, &ChatEngine::updateTransferStatus);
    SignalLog sent(engine, &ChatEngine::msgSendSuccess);
    // A receiver on the engine's thread may ask about tasks while it is told of them.
    std::atomic<int> asked = 0;
    const QObject receiver;
    const auto ask = [&](ChatMsgPtr msg) {
        engine->hasFileTransferTask(msg);
        ++asked;
    };
    QObject::connect(engine, &ChatEngine::updateTransferStatus, &receiver, ask, Qt::DirectConnection);
    QObject::connect(engine, &ChatEngine::updateTransferProcess, &receiver, ask, Qt::DirectConnection);
    QObject::connect(engine, &ChatEngine::updateTransferReady, &receiver, ask, Qt::DirectConnection);

    // A "%" and a placeholder in the name must reach the cloud disk as they are, and signed.
    const QString name = "notes 100%1 %2.pdf";
    const QByteArray bytes = randomBytes(3 * 1024 * 1024);
    ASSERT_EQ(engine->sendLocalFile(group, 77, ownFile(name, bytes), 0, 0), 1);
    ASSERT_EQ(shown.count(), 1);
    ChatMsgPtr msg = std::get<0>(shown.at(0));
    EXPECT_TRUE(engine->hasFileTransferTask(msg));
    EXPECT_EQ(msg->sentStatus(), SentStatus::Sending);

    ASSERT_TRUE(sent.waitFor(1));
    EXPECT_EQ(std::get<0>(sent.at(0))->localID(), msg->localID());
    ASSERT_GE(progress.count(), 1);
    const auto [progressed, speed, remaining, done, total] = progress.last();
    EXPECT_EQ(done, bytes.size());
    EXPECT_EQ(total, bytes.size());
    EXPECT_EQ(status.count(), 2) << "the registration, then the share";
    EXPECT_FALSE(engine->hasFileTransferTask(msg));

    const ChatMsgPtr kept = stored(msg);
    EXPECT_EQ(kept->sentStatus(), SentStatus::Sent);
    EXPECT_TRUE(hasState(kept, Complete(FileTransferStatus::Upload)));
    EXPECT_TRUE(hasState(kept, Complete(FileTransferStatus::Share)));
    const quint64 shareId = kept->decodeFromContent("shareId", 0).toULongLong();
    EXPECT_NE(shareId, 0u);
    EXPECT_EQ(web().requests(Sandbox::WebPath::imUploadFile).at(0).value("fileName"), name);
    const auto request = sandbox.server().requests<ChatEmoteInGroup>().at(0);
    EXPECT_EQ(request.type, quint16(ChatMsgType::File));
    EXPECT_TRUE(QString::fromStdString(request.json).contains(QString::number(shareId))) << request.json;

    SignalLog ready(engine, &ChatEngine::updateTransferReady);
    status.clear();
    QString taskId;
    const QString copy = own.filePath("back/copy.pdf");
    ChatMsgPtr download = kept;
    ASSERT_EQ(engine->fileDownload(download, VelistoFileType::File, copy, &taskId), 0);
    EXPECT_FALSE(taskId.isEmpty());
    ASSERT_TRUE(status.waitFor(2)) << "started, then complete";
    EXPECT_EQ(bytesOf(copy), bytes);
    EXPECT_EQ(std::get<1>(ready.last()), name);
    EXPECT_EQ(stored(msg)->decodeFromExtra("localPath").toString(), copy);

    status.clear();
    ASSERT_EQ(engine->fileSaveToCloud(download, 5), 0);
    ASSERT_TRUE(status.waitFor(2));
    const ChatMsgPtr saved = stored(msg);
    EXPECT_TRUE(saved->decodeFromExtra("isSavedToCloud").toBool());
    EXPECT_NE(saved->decodeFromExtra("userFileId", 0).toULongLong(), 0u);
    EXPECT_EQ(web().requests(Sandbox::WebPath::saveSharedFile).at(0).value("folderId"), "5");
    EXPECT_GE(asked, 7) << "the registration, the share, the download and the save, each with its end";
}

TEST_F(SendFiles, ImagesTravelWithTheirThumbnail)
{
    SignalLog shown(engine, &ChatEngine::receiveChatMsg);
    SignalLog sent(engine, &ChatEngine::msgSendSuccess);
    const QString picture = ownPicture({1000, 800});

    ASSERT_EQ(engine->sendImage(group, QUrl::fromLocalFile(picture)), 1);
    ASSERT_TRUE(sent.waitFor(1));
    const ChatMsgPtr local = std::get<0>(shown.at(0));
    const QString imageId = local->decodeFromContent("fileId").toString();
    EXPECT_EQ(bytesOf(engine->getChatImageFile(imageId)), bytesOf(picture));
    const QString thumbnail = engine->getChatImageThumbnail(imageId);
    EXPECT_EQ(QImageReader(thumbnail).size(), QSize(375, 300));
    EXPECT_EQ(QImageReader(thumbnail).format(), "jpeg");
    auto requests = sandbox.server().requests<ChatEmoteInGroup>();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.at(0).type, quint16(ChatMsgType::Image));
    EXPECT_EQ(requests.at(0).data, bytesOf(thumbnail));
    EXPECT_NE(stored(local)->decodeFromContent("shareId", 0).toULongLong(), 0u);

    // A picture of the cloud disk goes at once, quoting a message.
    ASSERT_EQ(engine->sendImage(group, QUrl::fromLocalFile(picture), 321, 2002, 9), 0);
    ASSERT_TRUE(sent.waitFor(2));
    requests = sandbox.server().requests<ChatEmoteInGroup>();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests.at(1).replyMsgId, 9u);
    const ChatMsgPtr cloud = std::get<0>(shown.at(1));
    EXPECT_EQ(cloud->decodeFromContent("shareId").toString(), "321");
    EXPECT_EQ(requests.at(1).data,
              bytesOf(engine->getChatImageThumbnail(cloud->decodeFromContent("fileId").toString())));
}

TEST_F(SendFiles, CloudFilesAreSharedThenSent)
{
    SignalLog shown(engine, &ChatEngine::receiveChatMsg);
    SignalLog sent(engine, &ChatEngine::msgSendSuccess);
    SignalLog names(engine, &ChatEngine::updateChatMsgs);
    const quint64 fileId = web().disk().addFile("lecture.pdf", "pages", Sandbox::Sandbox::peerUid);

    ASSERT_EQ(engine->sendCloudFile(group, 0, fileId, "lecture.pdf", 5, 0, 0, true, 12, {}), 0);
    ASSERT_EQ(engine->sendCloudFile(group, 0, fileId, "lecture.pdf", 5, 66, 9, false, 0, {}), 0);
    ASSERT_TRUE(sent.waitFor(2));
    for (int i = 0; i < 2; ++i) {
        const ChatMsgPtr msg = stored(std::get<0>(shown.at(i)));
        EXPECT_EQ(msg->sentStatus(), SentStatus::Sent);
        EXPECT_NE(msg->decodeFromContent("shareId").toULongLong(), fileId)
            << "the share's id, not the file's";
        EXPECT_EQ(msg->decodeFromContent("authorUid", 0).toULongLong(), Sandbox::Sandbox::peerUid);
        EXPECT_TRUE(hasState(msg, Complete(FileTransferStatus::Share)));
    }
    EXPECT_TRUE(stored(std::get<0>(shown.at(0)))->decodeFromContent("isMicrolecture").toBool());
    const auto organisation = web().requests(Sandbox::WebPath::orgShare).at(0);
    EXPECT_EQ(organisation.value("orgFileIds"), QString::number(fileId));
    EXPECT_EQ(organisation.value("sid"), "66");
    EXPECT_EQ(organisation.value("organizationDiskId"), "9");
    EXPECT_TRUE(names.waitFor(2)) << "the author's name is asked for";
}

TEST_F(SendFiles, VideosWaitForOneDownloadOfTheirCover)
{
    SignalLog shown(engine, &ChatEngine::receiveChatMsg);
    SignalLog sent(engine, &ChatEngine::msgSendSuccess);
    QImage cover(1920, 1080, QImage::Format_RGB32);
    cover.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    cover.save(&buffer, "png");
    web().disk().putObject("covers/lecture.png", png);
    const quint64 fileId = web().disk().addFile("lecture.MP4", "frames");

    web().staySilent(Sandbox::WebPath::files);
    for (int i = 0; i < 2; ++i)
        engine->processSendCloudFile(group, 0, fileId, "lecture.MP4", 6, 2, "covers/lecture.png", "0:01:30",
                                     0, 0, false);
    EXPECT_EQ(shown.count(), 0) << "nothing is sent before its cover is there";
    ASSERT_TRUE(waitUntil([&] { return web().requests(Sandbox::WebPath::files).size() == 1; }));
    web().restore(Sandbox::WebPath::files);
    ASSERT_TRUE(sent.waitFor(2));
    EXPECT_EQ(web().requests(Sandbox::WebPath::files).size(), 1u);

    QSet<QString> coverIds;
    QList<QByteArray> covers;
    for (int i = 0; i < 2; ++i) {
        const ChatMsgPtr msg = std::get<0>(shown.at(i));
        EXPECT_EQ(msg->decodeFromContent("videoLength").toString(), "90");
        const QString coverId = msg->decodeFromExtra("coverImageId").toString();
        EXPECT_EQ(QImageReader(engine->getChatImageThumbnail(coverId)).size(), QSize(272, 153));
        coverIds.insert(coverId);
        covers.append(bytesOf(engine->getChatImageThumbnail(coverId)));
    }
    EXPECT_EQ(coverIds.size(), 2);
    const auto requests = sandbox.server().requests<ChatEmoteInGroup>();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(covers.contains(requests.at(0).data)) << "a video file carries its cover";
    EXPECT_FALSE(requests.at(0).data.isEmpty());

    // Without a ready preview it goes at once, naming the preview as its cover.
    engine->processSendCloudFile(group, 0, fileId, "lecture.mp4", 6, 1, "covers/lecture.png", "05:30", 0, 0,
                                 false);
    ASSERT_EQ(shown.count(), 3);
    EXPECT_EQ(std::get<0>(shown.at(2))->decodeFromExtra("coverImageId").toString(), "covers/lecture.png");
    EXPECT_EQ(std::get<0>(shown.at(2))->decodeFromContent("videoLength").toString(), "19800");
}

TEST_F(SendFiles, ACloudImageWaitsForTheClientsThumbnail)
{
    SignalLog shown(engine, &ChatEngine::receiveChatMsg);
    SignalLog status(engine, &ChatEngine::updateTransferStatus);
    SignalLog sent(engine, &ChatEngine::msgSendSuccess);
    const quint64 fileId = web().disk().addFile("board.png", "pixels");

    ASSERT_EQ(engine->sendCloudImage(group, fileId, 0, 0), 0);
    ASSERT_TRUE(status.waitFor(1));
    drain(engine);
    EXPECT_EQ(sent.count(), 0) << "not before the client has the thumbnail";
    ChatMsgPtr msg = stored(std::get<0>(shown.at(0)));
    EXPECT_EQ(msg->sentStatus(), SentStatus::Sending);
    EXPECT_NE(msg->decodeFromContent("shareId").toULongLong(), fileId) << "the share's id is stored";
    EXPECT_TRUE(msg->decodeFromExtra("thumbnail").toString().startsWith(web().fileServerUrl()));

    // The client fetches the thumbnail and says so.
    QImage(64, 48, QImage::Format_RGB32)
        .save(engine->getChatImageThumbnail(msg->decodeFromContent("fileId").toString()), "jpg");
    EXPECT_EQ(engine->thumbnailDownloadComplete(msg, true), 0);
    ASSERT_TRUE(sent.waitFor(1));
    EXPECT_EQ(stored(msg)->sentStatus(), SentStatus::Sent);

    // From an organisation's disk, and a thumbnail that the client could not fetch.
    ASSERT_EQ(engine->sendCloudImage(group, fileId, 66, 9), 0);
    ASSERT_TRUE(status.waitFor(3));
    ChatMsgPtr unfetched = stored(std::get<0>(shown.at(1)));
    EXPECT_FALSE(unfetched->decodeFromExtra("thumbnail").toString().isEmpty());
    engine->thumbnailDownloadComplete(unfetched, false);
    EXPECT_EQ(stored(unfetched)->sentStatus(), SentStatus::Failed);
}

namespace {

/// An engine that waits a second at most for the client's fetch of a cloud image's thumbnail, and long for
/// fetches of messages: the two are not the same wait.
class CloudImageGiveUp : public MediaTest
{
protected:
    CloudImageGiveUp()
    {
        IxoChatEngine::intervals().thumbnailDownload = std::chrono::seconds(1);
        IxoChatEngine::intervals().fetchTimeout = std::chrono::hours(1);
    }
};

} // namespace

TEST_F(CloudImageGiveUp, AThumbnailThatIsNeverReportedFailsTheImageOnceAndALateReportFindsNothing)
{
    SignalLog shown(engine, &ChatEngine::receiveChatMsg);
    SignalLog status(engine, &ChatEngine::updateTransferStatus);
    SignalLog sent(engine, &ChatEngine::msgSendSuccess);
    const quint64 fileId = web().disk().addFile("board.png", "pixels");
    const auto fetchThumbnail = [&](const ChatMsgPtr &msg) {
        QImage(64, 48, QImage::Format_RGB32)
            .save(engine->getChatImageThumbnail(msg->decodeFromContent("fileId").toString()), "jpg");
    };

    // Reported in time: sent, and its give-up finds nothing to do later.
    ASSERT_EQ(engine->sendCloudImage(group, fileId, 66, 9), 0);
    ASSERT_TRUE(status.waitFor(1));
    ChatMsgPtr reported = std::get<0>(shown.at(0));
    fetchThumbnail(reported);
    EXPECT_EQ(engine->thumbnailDownloadComplete(reported, true), 0);
    ASSERT_TRUE(sent.waitFor(1));

    ASSERT_EQ(engine->sendCloudImage(group, fileId, 0, 0), 0);
    ASSERT_TRUE(status.waitFor(3));
    ChatMsgPtr unreported = std::get<0>(shown.at(1));
    EXPECT_EQ(stored(unreported)->sentStatus(), SentStatus::Sending);
    ASSERT_TRUE(status.waitFor(4)) << "given up";
    EXPECT_EQ(std::get<0>(status.last())->localID(), unreported->localID());
    EXPECT_EQ(std::get<1>(status.last()), 1);
    EXPECT_EQ(stored(unreported)->sentStatus(), SentStatus::Failed);

    fetchThumbnail(unreported);
    EXPECT_EQ(engine->thumbnailDownloadComplete(unreported, true), 0);
    EXPECT_EQ(engine->thumbnailDownloadComplete(unreported, false), 0);
    EXPECT_EQ(engine->thumbnailDownloadComplete(reported, true), 0);
    drain(engine);
    EXPECT_EQ(status.count(), 4);
    EXPECT_EQ(sent.count(), 1);
    EXPECT_EQ(sandbox.server().requests<ChatEmoteInGroup>().size(), 1u);
    EXPECT_EQ(stored(reported)->sentStatus(), SentStatus::Sent);
    EXPECT_EQ(stored(unreported)->sentStatus(), SentStatus::Failed);

    // Neither wait is left: once an image shows as sending again, nothing takes it for one that waits.
    for (ChatMsgPtr msg : {reported, unreported}) {
        EXPECT_EQ(engine->reSendSharedImage(msg), 0);
        EXPECT_EQ(engine->reSendSharedImage(msg), 0);
    }
}

/// The sharer waits for a thumbnail's download as long as the download itself may take. Whichever gives up
/// first, the image goes out without a thumbnail and fails, and nothing of the download lands later.
TEST_F(CloudImageGiveUp, ASharedImageWhoseThumbnailNeverComesFailsAndALateAnswerIsDropped)
{
    SignalLog shown(engine, &ChatEngine::receiveChatMsg);
    web().disk().putObject("thumbs/late.jpg", "late");
    web().staySilent(Sandbox::WebPath::files);
    EXPECT_EQ(engine->shareImage({group}, 1'700'000'000, R"({"fileId":"old"})", "{}", "thumbs/late.jpg"), 0);
    ASSERT_TRUE(shown.waitFor(1));
    ChatMsgPtr msg = std::get<0>(shown.last());
    ASSERT_TRUE(waitUntil([&] { return stored(msg)->sentStatus() == SentStatus::Failed; }));

    web().restore(Sandbox::WebPath::files);
    // A later download of the same kind has its answer after the late one.
    web().disk().putObject("thumbs/next.jpg", "next");
    EXPECT_EQ(engine->shareImage({group}, 1'700'000'000, R"({"fileId":"old"})", "{}", "thumbs/next.jpg"), 0);
    ASSERT_TRUE(shown.waitFor(2));
    const QString late =
        engine->getChatImageThumbnail(msg->decodeFromContent("fileId", QString()).toString());
    EXPECT_FALSE(QFile::exists(late));
    EXPECT_EQ(stored(msg)->sentStatus(), SentStatus::Failed);
    EXPECT_TRUE(sandbox.server().requests<ChatEmoteInGroup>().size() <= 1)
        << "only the second image goes out";
}

TEST_F(SendFiles, FailedFilesAreSentAgainAndRunningOnesCancelled)
{
    SignalLog shown(engine, &ChatEngine::receiveChatMsg);
    SignalLog status(engine, &ChatEngine::updateTransferStatus);
    SignalLog sent(engine, &ChatEngine::msgSendSuccess);
    const QString path = ownFile("essay.txt", "words");

    web().fail(Sandbox::WebPath::objectUpload);
    ASSERT_EQ(engine->sendLocalFile(group, 0, path, 0, 0), 1);
    ChatMsgPtr local = std::get<0>(shown.last());
    ASSERT_TRUE(waitUntil([&] { return stored(local)->sentStatus() == SentStatus::Failed; }));
    // The failure is announced after it is stored.
    drain(engine);
    EXPECT_TRUE(hasState(stored(local), FileTransferStatus::UploadFailed));
    web().restore(Sandbox::WebPath::objectUpload);
    // Held, so that the new upload's end can't join the count.
    web().staySilent(Sandbox::WebPath::objectUpload);
    status.clear();
    ASSERT_EQ(engine->reSendLocalFile(local), 1);
    EXPECT_GE(status.count(), 1) << "the upload started again; its failure may have been told already";
    EXPECT_TRUE(hasState(local, FileTransferStatus::UploadInProgress));
    web().restore(Sandbox::WebPath::objectUpload);
    ASSERT_TRUE(sent.waitFor(1));
    EXPECT_EQ(std::get<0>(sent.last())->localID(), local->localID());

    const quint64 fileId = web().disk().addFile("essay.txt", "words");
    web().refuse(Sandbox::WebPath::shareFile);
    ASSERT_EQ(engine->sendCloudFile(group, 0, fileId, "essay.txt", 5, 0, 0, false, 0, {}), 0);
    ChatMsgPtr cloud = std::get<0>(shown.last());
    ASSERT_TRUE(waitUntil([&] { return stored(cloud)->sentStatus() == SentStatus::Failed; }));
    drain(engine);
    EXPECT_TRUE(hasState(stored(cloud), FileTransferStatus::ShareFailed));
    web().restore(Sandbox::WebPath::shareFile);
    ASSERT_EQ(engine->reSendCloudFile(cloud), 0);
    ASSERT_TRUE(sent.waitFor(2));
    EXPECT_EQ(std::get<0>(sent.last())->localID(), cloud->localID());

    web().staySilent(Sandbox::WebPath::objectUpload);
    ASSERT_EQ(engine->sendLocalFile(group, 0, path, 0, 0), 1);
    ChatMsgPtr running = std::get<0>(shown.last());
    EXPECT_EQ(engine->closeSendFileTask(running), 1);
    web().restore(Sandbox::WebPath::objectUpload);
    EXPECT_TRUE(waitUntil([&] { return !engine->hasFileTransferTask(running); }));
    EXPECT_EQ(engine->closeSendFileTask(running), 100);
}

/// The web proxy's answer to the start of an upload is not looked at: one that can't start reports its
/// failure as any upload does, after the call, and the send ends as failed, also when it is sent again.
TEST_F(SendFiles, AnUploadThatCannotStartEndsAsFailedThroughItsOwnReport)
{
    SignalLog shown(engine, &ChatEngine::receiveChatMsg);
    SignalLog status(engine, &ChatEngine::updateTransferStatus);
    const QString folder = own.filePath("not a file");
    ASSERT_TRUE(QDir().mkpath(folder));

    ASSERT_EQ(engine->sendLocalFile(group, 0, folder, 0, 0), 1);
    EXPECT_EQ(status.count(), 0) << "not inside the call";
    ChatMsgPtr msg = std::get<0>(shown.last());
    const auto failed = [&](int reports) {
        return waitUntil([&] {
            return msg->sentStatus() == SentStatus::Failed && status.count() >= reports
                   && !engine->hasFileTransferTask(msg);
        });
    };
    ASSERT_TRUE(failed(1));
    EXPECT_EQ(stored(msg)->sentStatus(), SentStatus::Failed);
    EXPECT_TRUE(hasState(stored(msg), FileTransferStatus::UploadFailed));

    status.clear();
    ASSERT_EQ(engine->reSendLocalFile(msg), 1);
    EXPECT_GE(status.count(), 1) << "the upload started again; its failure may have been told already";
    ASSERT_TRUE(failed(3)) << "started, restarted by the report, failed";
    EXPECT_EQ(stored(msg)->sentStatus(), SentStatus::Failed);
    EXPECT_TRUE(web().requests(Sandbox::WebPath::objectUpload).empty());
    EXPECT_TRUE(sandbox.server().requests<ChatEmoteInGroup>().empty());
}
