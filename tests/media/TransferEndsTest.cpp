#include "MediaTest.h"

#include "harness/LogCapture.h"
#include "media/BatchSaveAs.h"
#include "media/Downloads.h"
#include "media/ThumbnailWaits.h"
#include "media/TransferCompletion.h"
#include "media/Transfers.h"
#include "media/Uploads.h"
#include "platform/common/DataBaseEngine.h"
#include "support/LifetimeGuard.h"

#include <SQLiteCpp/Database.h>

#include <atomic>
#include <thread>
#include <utility>

#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

using namespace IxoEngine;
using namespace Testing;

namespace {

using TransferEnds = MediaTest;

/// Transfer collaborators of the test's own, beside the engine's: the test enters their tasks and reports
/// their ends itself, and the engine's own ignore those.
struct OwnTransfers
{
    OwnTransfers(ChatEngine &engine, IxoChatEngine::DataStore &store)
        : guard(&engine),
          transfers(engine, store),
          uploads(transfers, guard),
          downloads(transfers),
          batchSaveAs(engine, downloads),
          completion(
              engine, transfers, batchSaveAs,
              [&engine](ChatMsgPtr msg) { return engine.resendMsg(msg, true); }, guard)
    {
    }
    ~OwnTransfers() { guard.end(); }
    Q_DISABLE_COPY_MOVE(OwnTransfers)

    /// A running task of \a msg's.
    void enter(const ChatMsgPtr &msg, const QString &taskId)
    {
        transfers.files().start(msg, [&](QString &id) {
            id = taskId;
            return 0;
        });
    }

    IxoChatEngine::LifetimeGuard guard;
    IxoChatEngine::Transfers transfers;
    IxoChatEngine::Uploads uploads;
    IxoChatEngine::Downloads downloads;
    IxoChatEngine::BatchSaveAs batchSaveAs;
    IxoChatEngine::TransferCompletion completion;
};

/// Another process that holds the database file's write lock until it is released. Within this process the
/// engine's and the test's copies of SQLite would not see each other's locks.
class OtherWriter
{
public:
    explicit OtherWriter(const QString &path)
    {
        const std::string file = path.toStdString();
        int held[2];
        int released[2];
        if (pipe(held) != 0 || pipe(released) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(held[0]);
            close(released[1]);
            char signal = 0;
            try {
                SQLite::Database database(file, SQLite::OPEN_READWRITE);
                database.exec("BEGIN IMMEDIATE");
                if (write(held[1], "h", 1) == 1 && read(released[0], &signal, 1) >= 0)
                    database.exec("COMMIT");
            } catch (...) {
                _exit(1);
            }
            _exit(0);
        }
        close(held[1]);
        close(released[0]);
        m_release = released[1];
        char signal = 0;
        m_holds = m_pid > 0 && read(held[0], &signal, 1) == 1;
        close(held[0]);
    }
    ~OtherWriter() { release(); }
    Q_DISABLE_COPY_MOVE(OtherWriter)

    bool holds() const { return m_holds; }

    void release()
    {
        if (m_release < 0)
            return;
        close(std::exchange(m_release, -1));
        if (m_pid > 0)
            waitpid(m_pid, nullptr, 0);
    }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_holds = false;
};

/// Runs \a statement through the engine's own connection to its database, which alone sees that
/// connection's locks in this process.
std::vector<QStringList> sql(const QString &statement)
{
    return DataBaseEngine::instance()->runStatement(statement);
}

} // namespace

/// Both sides read the transfer state and write it back merged: neither may work on what the other has not
/// written yet, in memory or in the store.
TEST_F(TransferEnds, AStartWhileADownloadEndsKeepsBothFlags)
{
    OwnTransfers ours(*engine, store());
    const QString upload = ownFile("upload.txt", "upload");
    int failures = 0;
    struct Start
    {
        const char *name;
        FileTransferStatus flag;
        std::function<void(const ChatMsgPtr &)> start;
    };
    const std::vector<Start> starts{
        {"a save", FileTransferStatus::SaveInProgress,
         [&](const ChatMsgPtr &msg) { EXPECT_EQ(ours.downloads.fileSaveToCloud(msg, 1), 0); }},
        {"the resend of an upload", FileTransferStatus::UploadInProgress,
         [&](const ChatMsgPtr &msg) {
             EXPECT_EQ(ours.uploads.upload(msg, upload, true), IxoChatEngine::Uploads::Started);
         }},
        {"the failure that a refused upload reports", FileTransferStatus::UploadFailed,
         [&](const ChatMsgPtr &msg) {
             const QString failed = QStringLiteral("failed upload %1").arg(++failures);
             ours.enter(msg, failed);
             ours.completion.onFileTransferTaskFinish(failed, FileTransferStatus::UploadFailed, {}, 0, 1);
         }},
    };
    // A long extra keeps each change of it busy for a while, so that the two sides overlap in every round.
    const QString padding(1 << 18, u'x');
    for (const Start &start : starts) {
        for (int round = 0; round < 10; ++round) {
            SCOPED_TRACE(testing::Message() << start.name << ", round " << round);
            const ChatMsgPtr msg = receivedFile("notes.txt", "notes");
            msg->encodeToExtra("padding", padding);
            const QString download = QString::number(round) + start.name;
            ours.enter(msg, download);

            runTogether(
                [&] {
                    ours.completion.onFileTransferTaskFinish(download, FileTransferStatus::DownloadComplete,
                                                             {{"filePath", own.path() + "/notes.txt"}}, 0, 1);
                },
                [&] { start.start(msg); });
            for (const ChatMsgPtr &state : {msg, stored(msg)}) {
                EXPECT_TRUE(hasState(state, FileTransferStatus::DownloadComplete));
                EXPECT_TRUE(hasState(state, start.flag));
            }
        }
    }
}

/// An end that waits for the database keeps what a start stores meanwhile: each stores its own flag on top of
/// what the other stored.
TEST_F(TransferEnds, AnEndThatWaitsForTheStoreKeepsWhatAStartStoresMeanwhile)
{
    OwnTransfers ours(*engine, store());
    const ChatMsgPtr msg = receivedFile("notes.txt", "notes");
    ours.enter(msg, "download");
    {
        OtherWriter writer(DataBaseEngine::filePath());
        ASSERT_TRUE(writer.holds());
        std::thread end([&] {
            ours.completion.onFileTransferTaskFinish("download", FileTransferStatus::DownloadComplete,
                                                     {{"filePath", own.filePath("notes.txt")}}, 0, 1);
        });
        EXPECT_TRUE(waitUntil([&] { return hasState(msg, FileTransferStatus::DownloadComplete); }));
        std::thread start([&] { EXPECT_EQ(ours.downloads.fileSaveToCloud(msg, 1), 0); });
        EXPECT_TRUE(waitUntil([&] { return hasState(msg, FileTransferStatus::SaveInProgress); }));
        writer.release();
        end.join();
        start.join();
    }
    EXPECT_TRUE(hasState(stored(msg), FileTransferStatus::DownloadComplete));
    EXPECT_TRUE(hasState(stored(msg), FileTransferStatus::SaveInProgress));
}

/// An acknowledgement that lands on one thread while a transfer of the same message ends on another, from a
/// copy read while it was on its way: it comes while the end holds the stored message between its read and
/// its write, and neither loses the other's write.
TEST_F(TransferEnds, AnAcknowledgementRacingATransfersEndLosesNeitherWrite)
{
    OwnTransfers ours(*engine, store());
    const ChatMsgPtr copy = sampleMessage(group, 0, Sandbox::Sandbox::ownUid);
    copy->setType(ChatMsgType::File);
    copy->setSentStatus(SentStatus::Sending);
    addMessage(copy);
    const ChatMsgPtr sending = stored(copy);
    constexpr quint64 msgID = 9000;
    ours.enter(copy, "save");

    std::atomic<std::thread::id> ending;
    std::atomic<std::thread::id> acknowledging;
    std::atomic_bool isHeld = false;
    // Once the acknowledgement waits for the store, or has been stored.
    std::atomic_bool hasMoved = false;
    const auto move = [&] {
        hasMoved = true;
        hasMoved.notify_all();
    };
    const IxoChatEngine::MessageWriteHooks hooks{
        .changing =
            [&] {
                if (std::this_thread::get_id() != ending.load() || isHeld.exchange(true))
                    return;
                isHeld.notify_all();
                hasMoved.wait(false);
            },
        .waiting =
            [&] {
                if (std::this_thread::get_id() == acknowledging.load())
                    move();
            },
    };
    store().setMessageWriteHooks(&hooks);
    std::thread end([&] {
        ending = std::this_thread::get_id();
        ours.completion.onFileTransferTaskFinish("save", FileTransferStatus::SaveComplete, {{"fileId", 77}},
                                                 0, 1);
    });
    std::thread acknowledgement([&] {
        isHeld.wait(false);
        acknowledging = std::this_thread::get_id();
        store().updateAckedChatMsg(sending, msgID);
        move();
    });
    end.join();
    acknowledgement.join();
    store().setMessageWriteHooks(nullptr);

    EXPECT_TRUE(isHeld);
    const ChatMsgPtr row = stored(copy);
    EXPECT_EQ(row->sentStatus(), SentStatus::Sent);
    EXPECT_EQ(row->msgID(), msgID);
    EXPECT_TRUE(hasState(row, FileTransferStatus::SaveComplete));
    EXPECT_TRUE(row->decodeFromExtra("isSavedToCloud").toBool());
}

/// A message that failed counts as sending until its failure is stored: a resend that passed meanwhile would
/// have the older failure stored over it.
TEST_F(TransferEnds, AFailedMessageIsSendingUntilItsFailureIsStored)
{
    OwnTransfers ours(*engine, store());
    const struct
    {
        const char *name;
        std::function<void(const ChatMsgPtr &)> fail;
    } roads[] = {
        {"a failed upload's report",
         [&](const ChatMsgPtr &) {
             ours.completion.onFileTransferTaskFinish("upload", FileTransferStatus::UploadFailed, {}, 0, 1);
         }},
        {"a failure of the library's own, a thumbnail never reported among them",
         [&](const ChatMsgPtr &msg) { ours.transfers.fail(msg, FileTransferStatus::None); }},
    };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.name);
        const ChatMsgPtr msg = sampleMessage(group, 0, Sandbox::Sandbox::ownUid);
        msg->setType(ChatMsgType::File);
        msg->setSentStatus(SentStatus::Sending);
        addMessage(msg);
        ours.enter(msg, "upload");
        {
            OtherWriter writer(DataBaseEngine::filePath());
            ASSERT_TRUE(writer.holds());
            std::thread end([&] { road.fail(msg); });
            EXPECT_TRUE(waitUntil([&] { return msg->sentStatus() == SentStatus::Failed; }));
            EXPECT_TRUE(ours.transfers.isSending(msg->localID()));
            writer.release();
            end.join();
        }
        EXPECT_FALSE(ours.transfers.isSending(msg->localID()));
        EXPECT_EQ(stored(msg)->sentStatus(), SentStatus::Failed);
        ours.transfers.files().take("upload");
    }
}

/// The end of a share changes the extra, the content and the status. A process that dies while they are
/// stored leaves the message as it was before.
TEST_F(TransferEnds, AFinishedShareIsStoredWholeOrNotAtAll)
{
    OwnTransfers ours(*engine, store());
    for (const bool dies : {true, false}) {
        SCOPED_TRACE(dies ? "dies" : "lives");
        // A cloud image whose reply has no thumbnail: shared, and failed.
        const ChatMsgPtr image = sampleMessage(group, 0, Sandbox::Sandbox::ownUid);
        image->setType(ChatMsgType::Image);
        image->setSentStatus(SentStatus::Sending);
        image->setContent(R"({"fileId":"picture"})");
        image->setExtra(R"({"isCloudImage":true,"transferState":32768})");
        addMessage(image);
        ours.enter(image, "share");
        const ChatMsg before = *stored(image);
        if (dies)
            sql("CREATE TRIGGER dies BEFORE INSERT ON messages WHEN NEW.content LIKE '%4242%'"
                " BEGIN SELECT RAISE(ABORT, 'killed'); END");
        {
            const LogCapture log;
            ours.completion.onFileTransferTaskFinish("share", FileTransferStatus::ShareComplete,
                                                     {{"shareId", 4242}}, 0, 1);
            EXPECT_EQ(log.warningCount("DataBaseEngine: failed: killed"), dies ? 1 : 0);
        }
        if (dies)
            sql("DROP TRIGGER dies");

        const ChatMsg &expected = dies ? before : *image;
        const ChatMsgPtr row = stored(image);
        EXPECT_EQ(row->extra(), expected.extra());
        EXPECT_EQ(row->content(), expected.content());
        EXPECT_EQ(row->sentStatus(), expected.sentStatus());
        EXPECT_EQ(image->sentStatus(), SentStatus::Failed);
        EXPECT_TRUE(hasState(image, FileTransferStatus::ShareComplete));
    }
}

/// A shared message whose send is refused at once fails in a write of its own: the end is stored whole before
/// it, so that a process that dies between the two leaves the share's ids with the message.
TEST_F(TransferEnds, AShareWhoseSendIsRefusedIsStoredWholeBeforeItFails)
{
    OwnTransfers ours(*engine, store());
    // An image without its thumbnail, which the send can't do without.
    const ChatMsgPtr image = sampleMessage(group, 0, Sandbox::Sandbox::ownUid);
    image->setType(ChatMsgType::Image);
    image->setSentStatus(SentStatus::Sending);
    image->setContent(R"({"fileId":"lost"})");
    image->setExtra(R"({"transferState":32768})");
    addMessage(image);
    ours.enter(image, "share");
    sql("CREATE TABLE written (local_id INTEGER, content TEXT, extra TEXT, sent_status INTEGER)");
    sql("CREATE TRIGGER written AFTER INSERT ON messages BEGIN"
        " INSERT INTO written VALUES (NEW.local_id, NEW.content, NEW.extra, NEW.sent_status); END");

    SignalLog failures(engine, &ChatEngine::msgSendFailure);
    ours.completion.onFileTransferTaskFinish("share", FileTransferStatus::ShareComplete, {{"shareId", 4242}},
                                             0, 1);
    EXPECT_EQ(failures.count(), 1);
    EXPECT_EQ(image->sentStatus(), SentStatus::Failed);

    const auto written =
        sql("SELECT content, extra FROM written WHERE local_id = " + QString::number(image->localID()));
    int writes = 0;
    for (const QStringList &columns : written) {
        SCOPED_TRACE(++writes);
        const auto row = std::make_shared<ChatMsg>();
        row->setContent(columns.value(0));
        row->setExtra(columns.value(1));
        EXPECT_EQ(row->decodeFromContent("shareId").toString(), "4242");
        EXPECT_TRUE(hasState(row, FileTransferStatus::ShareComplete));
    }
    EXPECT_GE(writes, 1);
    EXPECT_EQ(stored(image)->sentStatus(), SentStatus::Failed);
    sql("DROP TRIGGER written");
    sql("DROP TABLE written");
}

TEST(ThumbnailWaits, AWaitLeavesAlsoWhenASlotThatItsEndReachesThrows)
{
    QObject context;
    IxoChatEngine::ThumbnailWaits waits(&context, [](const ChatMsgPtr &) {});
    const auto msg = std::make_shared<ChatMsg>();
    msg->setSentStatus(SentStatus::Sending);
    waits.await(msg);

    const auto throwing = [](const ChatMsgPtr &) { throw std::runtime_error("a host's slot"); };
    EXPECT_THROW(waits.settle(msg->localID(), throwing), std::runtime_error);
    EXPECT_FALSE(waits.isWaiting(msg->localID()));
}
