/*
 * Drives the engine's sharing, resending, saving and downloading of media messages against a
 * sandbox chat server and a web side that records its requests. The engine's calls return a result
 * at once and much of the work ends later, so the tests open their SignalLogs first, make the
 * call, and wait for a signal count before they look further. They then compare what reached the
 * servers, what stored() reads back from the message store and which files lie on disk. A message
 * pointer held by a test is a copy that may differ from its stored row, and several tests depend
 * on that difference.
 */
#include "MediaTest.h"

#include "platform/base/IxoTrack.h"
#include "platform/contacts/SchoolChartManager.h"
#include "platform/serverproxy/GroupChatRequests.h"

#include <QBuffer>
#include <QDirIterator>
#include <QElapsedTimer>

using namespace IxoEngine;
using namespace Testing;

namespace {

using ShareAndSave = MediaTest;

// The image writer opens the closed buffer itself, so no open() is needed here. Callers use the
// bytes both as what the web side serves and as what must arrive, which is why they are made once
// and kept in a variable.
QByteArray jpegBytes(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    image.save(&buffer, "jpg");
    return bytes;
}

void leave(const ClusterID &id)
{
    // Only the entry with the user's own uid goes. The cluster and its other members stay, so the
    // conversation still exists but no longer counts the user in.
    Sandbox::Sandbox::changeCluster(id, [](auto &cluster) {
        std::erase_if(cluster.members,
                      [](const auto &member) { return member.id == Sandbox::Sandbox::ownUid; });
    });
}

} // namespace

TEST_F(ShareAndSave, HomeworkExamsAndTestsAreSharedSentAndSaved)
{
    SignalLog shown(engine, &ChatEngine::receiveChatMsg);
    SignalLog sent(engine, &ChatEngine::msgSendSuccess);
    SignalLog status(engine, &ChatEngine::updateTransferStatus);
    // One file serves all three shares, so their requests and messages differ by the call made and
    // not by the resource.
    const quint64 fileId = web().disk().addFile("unit 3", "tasks");

    ASSERT_EQ(engine->shareHomework(group, fileId, "unit 3"), 0);
    ASSERT_EQ(engine->shareExam(group, fileId, "mid-term"), 0);
    ASSERT_EQ(engine->shareTest(group, fileId, "quiz"), 0);
    // This log is never cleared in this test, so the later waits for 4, 5 and 6 count on from
    // these three.
    ASSERT_TRUE(sent.waitFor(3));
    EXPECT_EQ(status.count(), 3) << "one for each share's end, none at its start";

    const auto sharedAs = [&](int index, ChatMsgType type, int resourceType) {
        // The index is the order in which messages were shown, which matches the order of the
        // share calls. The message is read back from the store, so the checks and the later saves
        // work on the delivered row with its share ids.
        ChatMsgPtr msg = stored(std::get<0>(shown.at(index)));
        EXPECT_EQ(msg->type(), type);
        EXPECT_EQ(msg->sentStatus(), SentStatus::Sent);
        EXPECT_EQ(msg->decodeFromContent("resourceId").toString(), QString::number(fileId));
        EXPECT_EQ(msg->decodeFromContent("resourceType").toInt(), resourceType);
        EXPECT_EQ(msg->decodeFromContent("shareUid").toString(), QString::number(Sandbox::Sandbox::ownUid));
        return msg;
    };
    // Homework has resource type 2, exams and test papers have 1. The same numbers come back below
    // as the messageType of a save.
    ChatMsgPtr homework = sharedAs(0, ChatMsgType::Homework, 2);
    ChatMsgPtr exam = sharedAs(1, ChatMsgType::Exam, 1);
    ChatMsgPtr test = sharedAs(2, ChatMsgType::TestPaper, 1);
    // The three shares split over two services: the exam alone goes to shareExam, homework and
    // test paper both go to shareFile.
    const auto examShare = web().requests(Sandbox::WebPath::shareExam).at(0);
    EXPECT_EQ(examShare.value("shareType"), "1");
    EXPECT_EQ(examShare.value("resourceId"), QString::number(fileId));
    EXPECT_EQ(web().requests(Sandbox::WebPath::shareFile).size(), 2u);

    // Drops the three share ends, which would otherwise count towards the six signals awaited
    // below.
    status.clear();
    EXPECT_EQ(engine->saveHomework(homework, 7), 0);
    // saveExam gets the test paper and saveOldExam the exam. The first ends up at saveSharedFile
    // beside the homework, the second at saveExam.
    EXPECT_EQ(engine->saveExam(test, 8), 0);
    // The folder id is 4294967297, and the request checked below carries "1", which is its low 32
    // bits.
    EXPECT_EQ(engine->saveOldExam(exam, (qlonglong(1) << 32) + 1), 0);
    ASSERT_TRUE(status.waitFor(6)) << "three starts, three ends";
    for (const ChatMsgPtr &msg : {homework, exam, test})
        EXPECT_TRUE(stored(msg)->decodeFromExtra("isSavedToCloud").toBool());
    // Keyed by folder, so that the comparison does not depend on which save reached the web side
    // first: homework went to 7 with type 2, the test paper to 8 with type 1.
    QMap<QString, QString> messageTypes;
    for (const auto &save : web().requests(Sandbox::WebPath::saveSharedFile))
        messageTypes.insert(save.value("folderId"), save.value("messageType"));
    EXPECT_EQ(messageTypes, (QMap<QString, QString>{{"7", "2"}, {"8", "1"}}));
    EXPECT_EQ(web().requests(Sandbox::WebPath::saveExam).at(0).value("folderId"), "1");

    // A resend is for a send that failed: one of a delivered message would reach every member twice.
    const auto failed = [this](ChatMsgPtr &msg) -> ChatMsgPtr & {
        // Both the held message and its row are set to failed. The caller's own pointer is handed
        // back, so the resend works on the same object whose shareId is read afterwards.
        msg->setSentStatus(SentStatus::Failed);
        store().updateChatMsgSentStatus(msg);
        return msg;
    };
    status.clear();
    // Read before the resend: the new request must name the earlier share as its fileId, not the
    // file first shared.
    const QString shared = homework->decodeFromContent("shareId").toString();
    EXPECT_EQ(engine->reSendCloudHomework(failed(homework)), 0);
    // Checked without a wait, so the start has to be signalled before the call returns. A first
    // share, as seen above, signals no start.
    EXPECT_EQ(status.count(), 1) << "the share started again";
    ASSERT_TRUE(sent.waitFor(4));
    EXPECT_EQ(web().requests(Sandbox::WebPath::shareFile).back().value("fileId"), shared);

    // Each resend slot shares by its own service, whatever the message says it is.
    const std::size_t examShares = web().requests(Sandbox::WebPath::shareExam).size();
    const QString examShared = exam->decodeFromContent("shareId").toString();
    EXPECT_EQ(engine->reSendCloudExam(failed(exam)), 0);
    ASSERT_TRUE(sent.waitFor(5));
    EXPECT_EQ(web().requests(Sandbox::WebPath::shareExam).size(), examShares + 1);
    EXPECT_EQ(web().requests(Sandbox::WebPath::shareExam).back().value("resourceId"), examShared);
    // Read again because the exam has just been shared anew. The next resend must name this latest
    // share, not examShared.
    const QString reshared = exam->decodeFromContent("shareId").toString();
    // The same exam message now goes through the test paper slot. It must reach shareFile, so the
    // count of shareExam requests stays at one more than before.
    EXPECT_EQ(engine->reSendCloudTestPaper(failed(exam)), 0);
    ASSERT_TRUE(sent.waitFor(6));
    EXPECT_EQ(web().requests(Sandbox::WebPath::shareExam).size(), examShares + 1);
    EXPECT_EQ(web().requests(Sandbox::WebPath::shareFile).back().value("fileId"), reshared);
}

TEST_F(ShareAndSave, AnImageIsPassedOnAsAMessageForEachTarget)
{
    SchoolChartManager::instance()->setEmployees({Sandbox::Sandbox::peerUid});
    const ClusterID second = Sandbox::Sandbox::addGroup(501);
    const ClusterID left = Sandbox::Sandbox::addGroup(503);
    // Done before the share, so of the four targets only three can be sent to.
    leave(left);
    const ClusterID employee = Sandbox::Sandbox::addSingleChat(502, Sandbox::Sandbox::peerUid, false);
    const QByteArray thumbnail = jpegBytes({120, 90});
    // The path is the one given to shareImage below, and its bytes must arrive unchanged in each
    // chat request.
    web().disk().putObject("thumbs/a.jpg", thumbnail);
    SignalLog sent(engine, &ChatEngine::msgSendSuccess);

    const QString content = R"({"shareId":"5","shareUid":"2002","fileId":"old","fileAttr":"0"})";
    EXPECT_EQ(
        engine->shareImage({group, second, left, employee}, 1'700'000'000, content, "{}", "thumbs/a.jpg"), 0);
    ASSERT_TRUE(sent.waitFor(3));
    EXPECT_EQ(web().requests(Sandbox::WebPath::files).size(), 1u) << "one download for every target";

    // One request each for group, second and employee. The single chat's image travels in the same
    // request type as the groups' images.
    const auto requests = sandbox.server().requests<ChatEmoteInGroup>();
    ASSERT_EQ(requests.size(), 3u);
    QSet<quint64> localIds;
    for (const auto &request : requests) {
        localIds.insert(request.chatSequence);
        EXPECT_EQ(request.data, thumbnail);
    }
    EXPECT_EQ(localIds.size(), 3) << "every target's message is its own";
    // Each message keeps the time passed to shareImage, while the fileId "old" from the passed
    // content must have been replaced.
    for (const auto &[msg, bizId, replaced] : sent.all()) {
        EXPECT_EQ(msg->time(), 1'700'000'000u);
        EXPECT_NE(msg->decodeFromContent("fileId").toString(), "old");
    }

    ChatMsgPtr failed;
    // Despite its name, this receives the tip: the conversation's last message is the event that
    // follows the failed image.
    ASSERT_TRUE(engine->getLastChatMsg(left, failed));
    EXPECT_EQ(failed->type(), ChatMsgType::Event) << "the tip after the failed message";
}

TEST_F(ShareAndSave, AResentSharedImageIsOnlyShownAgainWithItsNewStatus)
{
    const ClusterID left = Sandbox::Sandbox::addGroup(503);
    engine->chatWith(left, {});
    // Both slots append to one list, so it shows the order of the two signals and not just that
    // each came.
    QStringList order;
    QObject::connect(engine, &ChatEngine::deleteChatMsg, [&](ChatMsgPtr) { order << "deleted"; });
    QObject::connect(engine, &ChatEngine::receiveChatMsg, [&](ChatMsgPtr, bool) { order << "shown"; });

    const auto failedImage = [this](const ClusterID &id) {
        ChatMsgPtr msg = sampleMessage(id, 0, Sandbox::Sandbox::ownUid);
        msg->setType(ChatMsgType::Image);
        msg->setSentStatus(SentStatus::Failed);
        msg->setContent(R"({"shareId":"5","shareUid":"1001","fileId":"pic","fileAttr":"0"})");
        return addMessage(msg);
    };

    // Nothing leaves, and the time stays: the message only moves to the end of the view.
    ChatMsgPtr again = failedImage(group);
    // Taken before the call, which works on this same message object and could change it.
    const uint time = again->time();
    EXPECT_EQ(engine->reSendSharedImage(again), 0);
    // Compared right after the call, so both signals must be emitted before it returns.
    EXPECT_EQ(order, QStringList({"deleted", "shown"}));
    EXPECT_EQ(stored(again)->sentStatus(), SentStatus::Sending);
    EXPECT_EQ(stored(again)->time(), time);

    // A conversation the user has left takes it back as failed, and still answers 0.
    order.clear();
    leave(left);
    ChatMsgPtr refused = failedImage(left);
    // Changes the held copy without writing it to the store, so the copy says sent while the row
    // was added as failed.
    refused->setSentStatus(SentStatus::Sent);
    EXPECT_EQ(engine->reSendSharedImage(refused), 0);
    EXPECT_EQ(order, QStringList({"deleted", "shown"}));
    EXPECT_EQ(stored(refused)->sentStatus(), SentStatus::Failed);

    // Without cluster information nothing changes.
    order.clear();
    // Cluster 999 is not added to the sandbox, and the message is not passed to addMessage either.
    ChatMsgPtr unknown = sampleMessage(ClusterID(999, ClusterType::Group), 0, Sandbox::Sandbox::ownUid);
    EXPECT_EQ(engine->reSendSharedImage(unknown), -1);
    EXPECT_TRUE(order.isEmpty());

    // Gives late work time to show itself; without it, the empty request lists would prove little.
    // They cover all three resends above.
    settle();
    EXPECT_TRUE(sandbox.server().requests<ChatEmoteInGroup>().empty());
    EXPECT_TRUE(web().requests(Sandbox::WebPath::shareFile).empty());
}

TEST_F(ShareAndSave, ReleaseEndsAShareThatWaitsForItsThumbnail)
{
    // The request is received but gets no answer, so the share stays waiting for its thumbnail.
    web().staySilent(Sandbox::WebPath::files);
    EXPECT_EQ(engine->shareImage({group}, 1'700'000'000, "{}", "{}", "thumbs/never.jpg"), 0);
    // Restarting before the request has arrived would end a share that is not yet waiting for its
    // reply.
    ASSERT_TRUE(waitUntil([&] { return !web().requests(Sandbox::WebPath::files).empty(); }));

    QElapsedTimer clock;
    clock.start();
    restart();
    // The reply never comes, so a release that waited for it would exceed this bound.
    EXPECT_LT(clock.elapsed(), 5000);
    web().restore(Sandbox::WebPath::files);
}

TEST_F(ShareAndSave, BatchSaveAsCopiesWhatIsHereAndDownloadsTheRest)
{
    SignalLog finished(engine, &ChatEngine::batchSaveAsFinished);
    SignalLog tracked(IxoTrack::instance(), &IxoTrack::tracked);
    const QString folder = own.filePath("saved");
    QDir().mkpath(folder);

    // The web side holds "elsewhere" and the local path "here". Finding "here" in the folder shows
    // that the file was copied, not downloaded.
    ChatMsgPtr local = receivedFile("local.txt", "elsewhere");
    local->encodeToExtra("localPath", ownFile("local.txt", "here"));
    const QByteArray picture = jpegBytes({40, 30});
    ChatMsgPtr imageHere = receivedImage("img-here", picture);
    imageHere->encodeToExtra("fileName", "photo.JPG");
    // Writing to the path that the engine gives for this image id makes it an image that is
    // already here. img-there gets no such file and has to be downloaded.
    QFile image(engine->getChatImageFile("img-here"));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    image.write(picture);
    image.close();
    // Two unsent messages with one name: both have server id 0, and neither overwrites the other.
    ChatMsgPtr first = receivedFile("report.final.pdf", "first", ChatMsgType::File, 0);
    ChatMsgPtr second = receivedFile("report.final.pdf", "second", ChatMsgType::File, 0);
    first->setMsgID(0);
    second->setMsgID(0);
    // Eight entries give five files: local, imageHere, both reports and img-there. The EDOC file,
    // the plain sample message and the null pointer add no file and no error.
    const std::vector<ChatMsgPtr> msgs{local,
                                       imageHere,
                                       first,
                                       second,
                                       receivedImage("img-there", picture),
                                       receivedFile("slides.EDOC", "skipped"),
                                       sampleMessage(group, 300),
                                       nullptr};

    engine->batchSaveAs(folder, msgs);
    ASSERT_TRUE(finished.waitFor(1));
    // Lets queued work run before the count, so that a second finished signal would be noticed.
    drain(engine);
    EXPECT_EQ(finished.count(), 1);
    const auto [multiSelectId, hasError, hasSuccess] = finished.last();
    EXPECT_FALSE(hasError);
    EXPECT_TRUE(hasSuccess);

    QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(names.size(), 5) << names.join(", ").toStdString();
    EXPECT_EQ(bytesOf(folder + "/local.txt"), "here");
    // The clashing name is built from the part before the first dot and the last suffix, so
    // report.final.pdf becomes report(1).pdf. A set is compared because either message may take
    // the plain name.
    const QSet<QByteArray> reports{bytesOf(folder + "/report.final.pdf"), bytesOf(folder + "/report(1).pdf")};
    EXPECT_EQ(reports, QSet<QByteArray>({"first", "second"}));
    const QStringList images = QDir(folder).entryList({"Velisto_*"}, QDir::Files, QDir::Name);
    ASSERT_EQ(images.size(), 2);
    for (const QString &name : images)
        EXPECT_EQ(bytesOf(folder + '/' + name), picture);
    // One event for each of the five saved items, none for the three skipped ones.
    EXPECT_EQ(tracked.count(), 5);
    EXPECT_EQ(std::get<0>(tracked.last()), "MessageOperation");

    // A download that can't be done settles its item with an error.
    ChatMsgPtr lost = receivedFile("lost.txt", "gone");
    lost->encodeToContent("shareId", "999");
    engine->batchSaveAs(folder, {lost});
    // Two because the log still holds the first batch's end. The tuple's second value is the error
    // flag, its third the success flag.
    ASSERT_TRUE(finished.waitFor(2));
    EXPECT_TRUE(std::get<1>(finished.last()));
    EXPECT_FALSE(std::get<2>(finished.last()));
}

/// A host's message is a snapshot. A download or save of a copy read while the message was on its way writes
/// its transfer only: the message stays delivered with its server id and the ids of its share, and a resend
/// of the copy is refused.
TEST_F(ShareAndSave, ADownloadOrSaveOfACopyReadWhileSendingWritesOnlyItsTransfer)
{
    SignalLog sent(engine, &ChatEngine::msgSendSuccess);
    SignalLog status(engine, &ChatEngine::updateTransferStatus);
    ChatMsgPtr onItsWay;
    // Direct, so that the copy is read as the share shows the message.
    const QMetaObject::Connection reading =
        QObject::connect(engine, &ChatEngine::receiveChatMsg, [&](const ChatMsgPtr &msg, bool) {
            // Builds a separate message from the fields, since the pointer passed in could go on
            // changing as the share proceeds.
            onItsWay = std::make_shared<ChatMsg>(msg->fields());
        });
    ASSERT_EQ(engine->shareHomework(group, web().disk().addFile("unit 4", "tasks"), "unit 4"), 0);
    // Later signals must not replace the copy taken while sending.
    QObject::disconnect(reading);
    ASSERT_TRUE(sent.waitFor(1));
    ASSERT_TRUE(onItsWay);
    ASSERT_EQ(onItsWay->sentStatus(), SentStatus::Sending);
    const ChatMsgPtr delivered = stored(onItsWay);
    ASSERT_EQ(delivered->sentStatus(), SentStatus::Sent);
    EXPECT_NE(onItsWay->content(), delivered->content()) << "the copy holds no share yet";

    const struct
    {
        const char *name;
        std::function<int(ChatMsgPtr &)> start;
    } roads[] = {
        {"fileDownload",
         [&](ChatMsgPtr &copy) {
             return engine->fileDownload(copy, VelistoFileType::File, own.filePath("u4"));
         }},
        {"imageDownload", [&](ChatMsgPtr &copy) { return engine->imageDownload(copy); }},
        {"fileSaveToCloud", [&](ChatMsgPtr &copy) { return engine->fileSaveToCloud(copy, 7); }},
        {"fileSaveToOrgCloud", [&](ChatMsgPtr &copy) { return engine->fileSaveToOrgCloud(copy, 7, 9); }},
        {"saveHomework", [&](ChatMsgPtr &copy) { return engine->saveHomework(copy, 7); }},
        {"saveExam", [&](ChatMsgPtr &copy) { return engine->saveExam(copy, 7); }},
        {"saveOldExam", [&](ChatMsgPtr &copy) { return engine->saveOldExam(copy, 7); }},
    };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.name);
        // Each road starts from a fresh copy that is still sending and has no share ids, so
        // nothing one road writes into its copy reaches the next.
        ChatMsgPtr copy = std::make_shared<ChatMsg>(onItsWay->fields());
        status.clear();
        ASSERT_EQ(road.start(copy), 0);
        ASSERT_TRUE(status.waitFor(2)) << "its start and its end";

        const ChatMsgPtr row = stored(copy);
        EXPECT_EQ(row->sentStatus(), SentStatus::Sent);
        EXPECT_EQ(row->msgID(), delivered->msgID());
        EXPECT_EQ(row->content(), delivered->content()) << "the share's ids stay";
        EXPECT_NE(stateOf(row), stateOf(delivered)) << "the transfer is stored";
        EXPECT_EQ(engine->reSendCloudHomework(copy), -1);
    }
    settle();
    EXPECT_EQ(sent.count(), 1) << "nothing went out twice";
    // The single request is the original share; none of the refused resends added another.
    EXPECT_EQ(web().requests(Sandbox::WebPath::shareFile).size(), 1u);
}

/// A download of a copy that the host read before other roads stored their notes keeps those notes, and
/// stores the name that it was ready under.
TEST_F(ShareAndSave, ADownloadOfAnOldCopyKeepsWhatWasStoredSince)
{
    SignalLog status(engine, &ChatEngine::updateTransferStatus);
    SignalLog ready(engine, &ChatEngine::updateTransferReady);
    const struct
    {
        const char *name;
        ChatMsgPtr msg;
        std::function<int(ChatMsgPtr &)> download;
    } cases[] = {
        {"a file", receivedFile("notes.txt", "notes"),
         [&](ChatMsgPtr &copy) {
             return engine->fileDownload(copy, VelistoFileType::File, own.filePath("notes.txt"));
         }},
        {"an image", receivedImage("img-later", jpegBytes({40, 30})),
         [&](ChatMsgPtr &copy) { return engine->imageDownload(copy); }},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        // Two separate copies of the row: the notes are stored through the other one or by local
        // id, so this copy stays without them until the download uses it.
        ChatMsgPtr copy = stored(each.msg);
        ChatMsgPtr other = stored(each.msg);
        ASSERT_TRUE(engine->setIsPlayedStatus(other, true));
        ASSERT_TRUE(engine->updateChatMsgExtra(group, each.msg->localID(), "translated", "Notizen"));

        // No name is stored yet, so the one found later must come from the download.
        ASSERT_TRUE(stored(each.msg)->decodeFromExtra("fileName").toString().isEmpty());
        status.clear();
        ready.clear();
        ASSERT_EQ(each.download(copy), 0);
        ASSERT_TRUE(status.waitFor(2)) << "its start and its end";
        // Needs no wait of its own: the ready signal must have come by the time the end is
        // reported.
        ASSERT_EQ(ready.count(), 1);
        const ChatMsgPtr row = stored(each.msg);
        const QString name = std::get<1>(ready.last());
        EXPECT_FALSE(name.isEmpty());
        EXPECT_EQ(row->decodeFromExtra("fileName").toString(), name);
        EXPECT_EQ(copy->decodeFromExtra("fileName").toString(), name);
        // These two notes are missing from the downloaded copy. Writing that copy's whole extra
        // over the row would lose them.
        EXPECT_TRUE(row->decodeFromExtra("IsPlayed").toBool());
        EXPECT_EQ(row->translated(), "Notizen");
        EXPECT_TRUE(hasState(row, FileTransferStatus::DownloadComplete));
        EXPECT_FALSE(row->decodeFromExtra("localPath").toString().isEmpty());
        EXPECT_EQ(row->decodeFromExtra("localPath"), copy->decodeFromExtra("localPath"));
    }
}
