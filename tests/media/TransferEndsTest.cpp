#include "MediaTest.h"

#include "harness/LogCapture.h"
#include "media/BatchSaveAs.h"
#include "media/Downloads.h"
#include "media/ThumbnailWaits.h"
#include "media/TransferCompletion.h"
#include "media/Transfers.h"
#include "platform/common/DataBaseEngine.h"
#include "support/LifetimeGuard.h"

#include <SQLiteCpp/Database.h>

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
          downloads(transfers),
          batchSaveAs(engine, downloads),
          completion(engine, transfers, batchSaveAs, guard)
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
    IxoChatEngine::Downloads downloads;
    IxoChatEngine::BatchSaveAs batchSaveAs;
    IxoChatEngine::TransferCompletion completion;
};

} // namespace

/// Both sides read the transfer state and write it back merged: neither may work on what the other has not
/// written yet.
TEST_F(TransferEnds, ASaveStartedWhileADownloadEndsKeepsBothFlags)
{
    OwnTransfers ours(*engine, store());
    // A long extra keeps each change of it busy for a while, so that the two sides overlap in every round.
    const QString padding(1 << 18, u'x');
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        const ChatMsgPtr msg = receivedFile("notes.txt", "notes");
        msg->encodeToExtra("padding", padding);
        const QString download = QString::number(round);
        ours.enter(msg, download);

        runTogether(
            [&] {
                ours.completion.onFileTransferTaskFinish(download, FileTransferStatus::DownloadComplete,
                                                         {{"filePath", own.path() + "/notes.txt"}}, 0, 1);
            },
            [&] { EXPECT_EQ(ours.downloads.fileSaveToCloud(msg, 1), 0); });
        EXPECT_TRUE(hasState(msg, FileTransferStatus::DownloadComplete));
        EXPECT_TRUE(hasState(msg, FileTransferStatus::SaveInProgress));
    }
}

/// The end of a share changes the extra, the content and the status. A process that dies while they are
/// stored leaves the message as it was before.
TEST_F(TransferEnds, AFinishedShareIsStoredWholeOrNotAtAll)
{
    OwnTransfers ours(*engine, store());
    SQLite::Database file(DataBaseEngine::filePath().toStdString(), SQLite::OPEN_READWRITE);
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
            file.exec("CREATE TRIGGER dies BEFORE INSERT ON messages WHEN NEW.content LIKE '%4242%'"
                      " BEGIN SELECT RAISE(ABORT, 'killed'); END");
        {
            const LogCapture log;
            ours.completion.onFileTransferTaskFinish("share", FileTransferStatus::ShareComplete,
                                                     {{"shareId", 4242}}, 0, 1);
            EXPECT_EQ(log.count("update message to database failed"), dies ? 1 : 0);
        }
        if (dies)
            file.exec("DROP TRIGGER dies");

        const ChatMsg &expected = dies ? before : *image;
        const ChatMsgPtr row = stored(image);
        EXPECT_EQ(row->extra(), expected.extra());
        EXPECT_EQ(row->content(), expected.content());
        EXPECT_EQ(row->sentStatus(), expected.sentStatus());
        EXPECT_EQ(image->sentStatus(), SentStatus::Failed);
        EXPECT_TRUE(hasState(image, FileTransferStatus::ShareComplete));
    }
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
