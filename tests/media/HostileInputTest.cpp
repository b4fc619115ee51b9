/*
 * Confronts the chat engine's media functions with ids and names that a peer may choose, with web
 * requests that fail at various stages, with a folder that cannot be made and with null messages.
 * The outcome is read from return values, signals, the stored messages and the files on disk. The
 * sandbox's web server and the base URL are shared state: a test that makes a path fail or keeps
 * it silent has to restore it before the next send.
 */
#include "MediaTest.h"

#include "harness/LogCapture.h"
#include "platform/base/IxoBaseUtils.h"
#include "platform/common/DataBaseEngine.h"
#include "platform/contacts/SchoolChartManager.h"
#include "platform/core/CoreEngine.h"
#include "platform/serverproxy/GroupChatRequests.h"

#include <QDirIterator>
#include <QJsonArray>

using namespace IxoEngine;
using namespace Testing;

namespace {

using HostileInput = MediaTest;

// Collects files of all levels, hidden ones too, as a set, so that two snapshots can be
// subtracted. Folders are not listed.
QSet<QString> filesBelow(const QString &folder)
{
    QSet<QString> files;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        files.insert(it.next());
    return files;
}

// Takes the own user out of the cluster's member list, as if the user had left it.
void leave(const ClusterID &id)
{
    Sandbox::Sandbox::changeCluster(id, [](auto &cluster) {
        std::erase_if(cluster.members,
                      [](const auto &member) { return member.id == Sandbox::Sandbox::ownUid; });
    });
}

} // namespace

TEST_F(HostileInput, IdsAndNamesOfPeersChangeNothingOutsideTheMediaFolders)
{
    const QString saveFolder = own.filePath("saved");
    QDir().mkpath(saveFolder);
    const QString downloads = IxoBaseUtils::getPerAppSaveFileDirectory(VelistoFileType::File);
    // Taken before the first call, so that the check at the end looks only at files which the test
    // caused.
    const QSet<QString> before = filesBelow(sandbox.folder()) + filesBelow(own.path());
    const ContactsID classId(31, 0, ContactsType(1));
    const QString nul(QChar(0));

    const QStringList ids{
        "../../victim", "../../../victim.dat" + nul, "..\\victim", "a/b", "c:d", "x" + nul, ".", ".."};
    // Refusal shows as an empty path, or as -1 for the download. In the call with img the id is
    // harmless and the hostile text comes in as the suffix.
    for (const QString &id : ids) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(engine->getChatImageFile(id), "");
        EXPECT_EQ(engine->getChatImageThumbnail(id), "");
        EXPECT_EQ(engine->getChatAudioPath(id), "");
        EXPECT_EQ(engine->getChatImageInClassPath(classId, id), "");
        EXPECT_EQ(engine->getChatImageInClassPath(classId, "img", ChatImageQuality(0), id), "")
            << "as a suffix";
        EXPECT_EQ(engine->getQuestionImagePath(classId, id, "png"), "");
        ChatMsgPtr image = receivedImage(id, "bytes");
        EXPECT_EQ(engine->imageDownload(image), -1);
    }

    // An id is never a wildcard.
    const QString lowFolder = engine->getChatImageInClassDir(classId, ChatImageQuality(0));
    QDir().mkpath(lowFolder);
    // Creates an empty file that a pattern lookup would find. The id * must still lead to the
    // literal name *.jpg, which is the answer when no file exists, while img finds the existing
    // .png.
    QFile(lowFolder + "/img.png").open(QIODevice::WriteOnly);
    EXPECT_EQ(engine->getChatImageInClassPath(classId, "*"), lowFolder + "/*.jpg");
    EXPECT_EQ(engine->getChatImageInClassPath(classId, "img"), lowFolder + "/img.png");
    EXPECT_EQ(engine->getChatImageFile(""), engine->getChatImageFolder() + "/.dat")
        << "the empty id is legal";

    SignalLog finished(engine, &ChatEngine::batchSaveAsFinished);
    const QStringList names{"../../victim.txt",
                            "..\\..\\victim.txt",
                            "C:\\Windows\\victim.txt",
                            "evil" + nul + ".txt",
                            "a:b.txt",
                            "..",
                            "/",
                            ""};
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        ChatMsgPtr msg = receivedFile(name, "payload");
        ASSERT_EQ(engine->fileDownload(msg, VelistoFileType::File), 0);
        ASSERT_TRUE(waitUntil([&] { return hasState(stored(msg), FileTransferStatus::DownloadComplete); }));
        // The path is taken from the stored message, because the name on disk may differ from the
        // one the peer gave.
        const QFileInfo saved(stored(msg)->decodeFromExtra("localPath").toString());
        // Compares the file's own folder, so a subfolder of the downloads would fail as well as a
        // place above them.
        EXPECT_EQ(saved.absolutePath(), QFileInfo(downloads).absoluteFilePath());
        EXPECT_EQ(bytesOf(saved.filePath()), "payload");

        ChatMsgPtr again = receivedFile(name, "again");
        engine->batchSaveAs(saveFolder, {again});
        // The names are distinct, so the index tells how many passes are done, and each pass adds
        // one finished signal.
        ASSERT_TRUE(waitUntil([&] { return finished.count() == names.indexOf(name) + 1; }));
        EXPECT_FALSE(std::get<1>(finished.last()));
    }
    // Three of the names reduce to victim.txt, so this count also proves that files with equal
    // names are kept side by side instead of being overwritten.
    EXPECT_EQ(QDir(saveFolder).entryList(QDir::Files).size(), names.size());

    // The database's folder belongs here because storing the messages may write files next to it.
    const QStringList allowed{engine->getChatImageFolder(), downloads, saveFolder, lowFolder,
                              QFileInfo(DataBaseEngine::filePath()).absolutePath()};
    for (const QString &file : (filesBelow(sandbox.folder()) + filesBelow(own.path())) - before) {
        const bool inside = std::any_of(allowed.begin(), allowed.end(), [&](const QString &folder) {
            // The added slash keeps a neighbour with the same beginning out: saved2/x must not
            // pass as lying in saved.
            return file.startsWith(QFileInfo(folder).absoluteFilePath() + '/');
        });
        EXPECT_TRUE(inside) << file.toStdString();
    }
}

TEST_F(HostileInput, ARefusedCoverIdDoesNotFailASend)
{
    SignalLog sent(engine, &ChatEngine::msgSendSuccess);
    EXPECT_EQ(engine->shareFile(ChatMsgType::File, group, 1'700'000'000,
                                R"({"fileName":"a.mp4","shareId":"1"})", "{}", 0, "../../cover", nullptr),
              0);
    ASSERT_TRUE(sent.waitFor(1));
    // The send goes through without the cover: the request's data stays empty.
    EXPECT_TRUE(sandbox.server().requests<ChatEmoteInGroup>().at(0).data.isEmpty());
}

/// Each road stops where no caller hears of it; each must still end as failed.
TEST_F(HostileInput, SendsThatFailOutOfSightEndAsFailed)
{
    const auto setWebBase = [](const QString &url) { CoreEngine::instance()->setWebBaseUrl(url); };
    SchoolChartManager::instance()->setEmployees({Sandbox::Sandbox::peerUid});
    const QString file = ownFile("notes.txt", "notes");
    const quint64 fileId = web().disk().addFile("notes.txt", "notes");
    /// The requests of a path before a road's own.
    std::size_t seen = 0;

    // send starts the road and returns the cluster whose last message is to fail; meanwhile runs
    // right after it and does what has to happen while a request is pending.
    struct Road
    {
        const char *name;
        std::function<ClusterID()> send;
        std::function<void()> meanwhile = [] {};
    };
    const std::vector<Road> roads{
        {"the upload is refused",
         [&] {
             // The path is a folder, not a file, so the call itself reports the refusal.
             EXPECT_EQ(engine->sendLocalFile(group, 0, own.path(), 0, 0), 1)
                 << "the refusal is not looked at";
             return group;
         }},
        {"the registration is refused",
         [&] { return setWebBase("nowhere"), engine->sendLocalFile(group, 0, file, 0, 0), group; }},
        {"the registration fails",
         [&] {
             return web().refuse(Sandbox::WebPath::imUploadFile), engine->sendLocalFile(group, 0, file, 0, 0),
                    group;
         }},
        {"the share after the upload is refused",
         [&] {
             seen = web().requests(Sandbox::WebPath::imUploadFile).size();
             // Holding back the reply keeps the registration pending, which gives the second step
             // time to break what follows it.
             web().staySilent(Sandbox::WebPath::imUploadFile);
             engine->sendLocalFile(group, 0, file, 0, 0);
             return group;
         },
         [&] {
             EXPECT_TRUE(
                 waitUntil([&] { return web().requests(Sandbox::WebPath::imUploadFile).size() > seen; }));
             // The base URL is spoilt before the path is restored; in the other order the share
             // could still go out and succeed.
             setWebBase("nowhere");
             web().restore(Sandbox::WebPath::imUploadFile);
         }},
        {"the upload fails",
         [&] {
             return web().fail(Sandbox::WebPath::objectUpload), engine->sendLocalFile(group, 0, file, 0, 0),
                    group;
         }},
        {"the share fails",
         [&] {
             return web().refuse(Sandbox::WebPath::imShareFile), engine->sendLocalFile(group, 0, file, 0, 0),
                    group;
         }},
        {"a batch share has no item",
         [&] {
             web().setReply(Sandbox::WebPath::orgShare, QJsonArray());
             engine->sendCloudFile(group, 0, fileId, "notes.txt", 5, 5, 9, false, 0, {});
             return group;
         }},
        {"the cluster is left before the share ends",
         [&] {
             // This road uses a group of its own, since leaving the shared one would spoil the
             // roads after it.
             const ClusterID left = Sandbox::Sandbox::addGroup(504);
             seen = web().requests(Sandbox::WebPath::shareFile).size();
             web().staySilent(Sandbox::WebPath::shareFile);
             engine->sendCloudFile(left, 0, fileId, "notes.txt", 5, 0, 0, false, 0, {});
             return left;
         },
         [&] {
             // Waits until the share request has reached the server, so that the group is left in
             // the middle of the send and not before it.
             EXPECT_TRUE(
                 waitUntil([&] { return web().requests(Sandbox::WebPath::shareFile).size() > seen; }));
             leave(ClusterID(504, ClusterType::Group));
             web().restore(Sandbox::WebPath::shareFile);
         }},
        {"the upload is refused once the chat is created",
         [&] {
             const ClusterID chat = Sandbox::Sandbox::addSingleChat(502, Sandbox::Sandbox::peerUid, false);
             // The call returns 0 here, unlike in the first road: the chat has to be created
             // first, so the folder is refused later and only the message can tell.
             EXPECT_EQ(engine->sendLocalFile(chat, 0, own.path(), 0, 0), 0);
             return chat;
         }},
    };

    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        // Made anew for each road. The group is shared, so its last message may be the failed one
        // of an earlier road; asking for a signal as well keeps that from passing at once.
        SignalLog status(engine, &ChatEngine::updateTransferStatus);
        const ClusterID id = road.send();
        road.meanwhile();
        ChatMsgPtr msg;
        EXPECT_TRUE(waitUntil([&] {
            // Event messages are skipped, as they are not the sent file. The transfer task must be
            // gone too, or the failed message would still count as being sent.
            return engine->getLastChatMsg(id, msg) && msg->type() != ChatMsgType::Event
                   && msg->sentStatus() == SentStatus::Failed && status.count() >= 1
                   && !engine->hasFileTransferTask(msg);
        }));
        // Undoes whatever this road did to the server, so that the next one fails only for its own
        // reason. The path shareFile is restored by the road that silences it.
        for (const QString &path :
             {QString(Sandbox::WebPath::imUploadFile), QString(Sandbox::WebPath::objectUpload),
              QString(Sandbox::WebPath::imShareFile), QString(Sandbox::WebPath::orgShare)})
            web().restore(path);
        setWebBase(web().baseUrl());
    }
}

TEST_F(HostileInput, ADownloadIntoAFolderThatCannotBeMadeSaysWhichAndStillStarts)
{
    // A plain file stands where the parent folder would have to be, so creating blocked/saved must
    // fail.
    QFile blocker(own.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    const QString folder = own.filePath("blocked/saved");

    const LogCapture log;
    ChatMsgPtr msg = receivedFile("notes.txt", "payload");
    EXPECT_EQ(engine->fileDownload(msg, VelistoFileType::File, folder + "/notes.txt"), 0);
    // Exactly one warning has to name the folder, although the call above still returns 0.
    EXPECT_EQ(log.warningCount(QString("mkpath fail \"%1\"").arg(folder)), 1);
}

TEST_F(HostileInput, NoMessageIsRefusedAndChangesNothing)
{
    ChatMsgPtr none;
    EXPECT_EQ(engine->imageDownload(none), -1);
    EXPECT_EQ(engine->fileDownload(none, VelistoFileType::File), -1);
    EXPECT_EQ(engine->fileSaveToCloud(none, 1), -1);
    EXPECT_EQ(engine->saveOldExam(none, 1), -1);
    EXPECT_EQ(engine->reSendLocalFile(none), -1);
    EXPECT_EQ(engine->reSendCloudHomework(none), -1);
    EXPECT_EQ(engine->closeSendFileTask(none), -1);
    EXPECT_FALSE(engine->hasFileTransferTask(none));
    EXPECT_EQ(engine->makeShareExtra(none), "");
    // A null entry in the list must be passed over; the last check then shows that none of these
    // calls reached the web server.
    engine->batchSaveAs(own.path(), {none});
    EXPECT_TRUE(web().requests().empty());
}
