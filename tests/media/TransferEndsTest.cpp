#include "MediaTest.h"

#include "media/BatchSaveAs.h"
#include "media/Downloads.h"
#include "media/TransferCompletion.h"
#include "media/Transfers.h"
#include "support/LifetimeGuard.h"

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
