/*
 * Tests the message database on a real file in a temporary folder: how rows are merged, ordered,
 * counted and deleted, and who may hold the file. The fixture signs a user in, which selects the
 * file, and closes the database at the end. What a single process can't show is done with Writer,
 * which runs a second program on the same folder and can kill it in the middle of a write. One
 * process at a time holds a file, so the tests kill a writer or close their own database before
 * the other side takes over.
 */
#include "TransferRound.h"

#include "harness/LogCapture.h"
#include "platform/base/IxoBaseUtils.h"
#include "platform/common/DataBaseEngine.h"
#include "platform/core/CoreEngine.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <thread>

using namespace IxoEngine;

namespace {

constexpr quint64 ownUid = 1001;
constexpr quint64 peerUid = 2002;
const ClusterID group(42, ClusterType::Group);

// Each call makes a new object with a local id of its own, even for the same msgID. An id of 0
// stands for a message not yet acknowledged, which is Sending. The time follows the id, so 5 is
// one second later than 4, and the remainder keeps it in range for huge ids.
ChatMsgPtr message(quint64 msgID, quint64 talker = peerUid, ChatMsgType type = ChatMsgType::Text)
{
    auto msg = std::make_shared<ChatMsg>();
    msg->setClusterID(group);
    msg->setType(type);
    msg->setMsgID(msgID);
    msg->setTalkerUID(talker);
    msg->setTime(1'700'000'000 + uint(msgID % 1000));
    msg->setSentStatus(msgID == 0 ? SentStatus::Sending : SentStatus::Sent);
    msg->setContent(QStringLiteral("message %1").arg(msgID));
    return msg;
}

std::vector<quint64> msgIDsOf(const std::vector<ChatMsgPtr> &msgs)
{
    std::vector<quint64> ids;
    for (const ChatMsgPtr &msg : msgs)
        ids.push_back(msg->msgID());
    return ids;
}

/// ixo_database_writer in a process of its own, killed at the end.
class Writer
{
public:
    Writer(const char *mode, const QString &folder, quint64 uid = ownUid)
    {
        m_process.start(QStringLiteral(IXO_DATABASE_WRITER), {mode, folder, QString::number(uid)});
        // An EXPECT, because the ASSERT macros of GoogleTest can't be used in a constructor.
        EXPECT_TRUE(m_process.waitForStarted());
    }
    ~Writer() { kill(); }
    Q_DISABLE_COPY_MOVE(Writer)

    /// The next line that it prints; empty when it ends first, or takes a minute.
    QByteArray nextLine()
    {
        const QDeadlineTimer deadline(std::chrono::minutes(1));
        // Waits in steps of 100 ms, so that the end of the process and the deadline are looked at
        // in between.
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running && !deadline.hasExpired())
            m_process.waitForReadyRead(100);
        return m_process.readLine().trimmed();
    }

    /// The first of the messages that the "hold" mode stores.
    quint64 firstMsgID() const { return quint64(m_process.processId()) * 10 + 1; }

    /// As kill -9 does. Then its warnings can be read.
    void kill()
    {
        // Makes a second call harmless, as when the destructor follows an explicit kill().
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        EXPECT_TRUE(m_process.waitForFinished());
        // A normal exit would mean that the writer had ended by itself and wasn't interrupted at
        // all.
        EXPECT_EQ(m_process.exitStatus(), QProcess::CrashExit);
    }

    // Reading takes the output away, so a second call would count only what came after the first.
    int warningCount()
    {
        return QString::fromLocal8Bit(m_process.readAllStandardError()).count("DataBaseEngine:");
    }
    /// After kill(): the last whole line that it printed, or \a fallback when it printed none more.
    QByteArray lastLine(const QByteArray &fallback)
    {
        const QByteArray rest = m_process.readAllStandardOutput();
        // A kill can cut the last line short. From "4\n5\n6" this keeps "4\n5" and returns 5,
        // since the 6 might be the beginning of a longer number.
        const qsizetype end = rest.lastIndexOf('\n');
        if (end < 0)
            return fallback;
        return rest.left(end).split('\n').last().trimmed();
    }

private:
    QProcess m_process;
};

class MessageDatabase : public testing::Test
{
protected:
    MessageDatabase() { useFolder(m_folder.path()); }
    // Closes the file while the folder still exists: m_folder is destroyed, and its directory
    // removed, only after this body.
    ~MessageDatabase() override { database().close(); }

    // The folder has to be set before the sign-in, as the path of the user's file depends on both.
    static void useFolder(const QString &folder)
    {
        IxoBaseUtils::setServer2path(folder);
        CoreEngine::instance()->signIn(ownUid, QStringLiteral("Ada"));
    }

    static DataBaseEngine &database() { return *DataBaseEngine::instance(); }

    // A failed ASSERT here leaves only this helper; the calling test is marked as failed but goes
    // on.
    static void save(const std::vector<ChatMsgPtr> &msgs) { ASSERT_TRUE(database().saveChatMsgs(msgs)); }

    // Null when no row has the id. A deleted row is still found.
    static ChatMsgPtr byMsgID(quint64 msgID)
    {
        ChatMsgPtr found;
        database().getChatMsgByMsgID(group, msgID, found);
        return found;
    }

    // Both ends are included, and they may be given in either order. Deleted rows are left out.
    static std::vector<ChatMsgPtr> range(quint64 from, quint64 to)
    {
        std::vector<ChatMsgPtr> msgs;
        EXPECT_TRUE(database().queryChatMsgs(group, msgs, from, to));
        return msgs;
    }

    const QTemporaryDir m_folder;
};

TEST_F(MessageDatabase, AMessageWhoseSaveHasReturnedSurvivesKill9)
{
    Writer writer("history", m_folder.path());
    // Killed in the middle of its writing, once a good part has been confirmed.
    std::vector<quint64> confirmed;
    while (confirmed.size() < 300) {
        const QByteArray line = writer.nextLine();
        ASSERT_FALSE(line.isEmpty());
        confirmed.push_back(line.toULongLong());
    }
    // The test's own database can only take the file once the writer is dead, so its first read
    // comes after this.
    writer.kill();

    const ClusterID written(77, ClusterType::Group);
    for (const quint64 msgID : confirmed) {
        ChatMsgPtr found;
        ASSERT_TRUE(database().getChatMsgByMsgID(written, msgID, found)) << msgID;
        EXPECT_EQ(found->content(), QStringLiteral("message %1").arg(msgID));
    }
    // The file takes new writes after the crash.
    std::vector<ChatMsgPtr> stored;
    ASSERT_TRUE(database().queryChatMsgs(written, stored, quint64(1), std::numeric_limits<quint64>::max()));
    // The writer may have stored more messages than the lines read so far had confirmed.
    EXPECT_GE(stored.size(), confirmed.size());
    save({message(1)});
    EXPECT_NE(byMsgID(1), nullptr);
}

TEST_F(MessageDatabase, AFetchedPageAddsNoRowAndKeepsTheStoredLocalState)
{
    const ChatMsgPtr shown = message(5);
    shown->setExtra(QStringLiteral(R"({"localPath":"/tmp/five.png"})"));
    const ChatMsgPtr deleted = message(6);
    save({shown, deleted});
    database().deleteChatMsg(deleted, false);

    // New objects with the same message ids but other local ids, as a page fetched again would
    // bring them.
    const ChatMsgPtr shownAgain = message(5);
    const ChatMsgPtr deletedAgain = message(6);
    ASSERT_NE(shownAgain->localID(), shown->localID());
    save({shownAgain, deletedAgain});
    // A third set of copies, to show that repeated saves still leave one row for each message.
    save({message(5), message(6)});

    // The caller's copies become the stored messages.
    EXPECT_EQ(shownAgain->localID(), shown->localID());
    EXPECT_EQ(deletedAgain->localID(), deleted->localID());
    EXPECT_TRUE(deletedAgain->isDeleted());

    const std::vector<ChatMsgPtr> listed = range(1, 10);
    // Message 6 keeps its row but isn't listed, because saving a fetched copy doesn't undo the
    // deletion.
    ASSERT_EQ(msgIDsOf(listed), std::vector<quint64>{5});
    EXPECT_EQ(listed[0]->localID(), shown->localID());
    EXPECT_EQ(listed[0]->extra(), shown->extra());
    const ChatMsgPtr stillDeleted = byMsgID(6);
    ASSERT_NE(stillDeleted, nullptr);
    EXPECT_TRUE(stillDeleted->isDeleted());
    EXPECT_EQ(stillDeleted->localID(), deleted->localID());
}

TEST_F(MessageDatabase, AnAcknowledgementOntoAnIdThatHistoryStoredLeavesOneRowWithItsContent)
{
    const ChatMsgPtr sent = message(0, ownUid);
    sent->setContent(QStringLiteral("mine, as sent"));
    save({sent});
    // Now two rows stand for the same message: the sent one without a message id, and this one
    // with the id 9.
    save({message(9, ownUid)}); // The history was faster than the acknowledgement.

    sent->setMsgID(9);
    // Gives the first row an id that the second already has. The two must become one, with the
    // content and the local id of the sent message.
    database().updateAckedChatMsg(sent);

    const std::vector<ChatMsgPtr> listed = range(9, 9);
    ASSERT_EQ(listed.size(), 1U);
    EXPECT_EQ(listed[0]->content(), QStringLiteral("mine, as sent"));
    // The message was made as Sending and the test never changes that, so the acknowledgement has
    // to.
    EXPECT_EQ(listed[0]->sentStatus(), SentStatus::Sent);
    ChatMsgPtr byLocal;
    EXPECT_TRUE(database().getChatMsgByLocalID(group, sent->localID(), byLocal));
}

TEST_F(MessageDatabase, AnAcknowledgementKeepsTheExtraKeysStoredSinceTheMessageWasSent)
{
    const ChatMsgPtr sent = message(0, ownUid);
    sent->encodeToExtra(QStringLiteral("state"), QStringLiteral("as sent"));
    save({sent});
    // Changes only the stored row. The object still holds the value "as sent", which the
    // acknowledgement must not write back over the newer one.
    database().updateChatMsgExtra(group, sent->localID(), QStringLiteral("state"),
                                  QStringLiteral("stored since"));
    database().updateChatMsgExtra(group, sent->localID(), QStringLiteral("played"), true);

    sent->setMsgID(12);
    database().updateAckedChatMsg(sent);

    const ChatMsgPtr stored = byMsgID(12);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->sentStatus(), SentStatus::Sent);
    EXPECT_EQ(stored->decodeFromExtra(QStringLiteral("state")).toString(), QStringLiteral("stored since"));
    EXPECT_TRUE(stored->decodeFromExtra(QStringLiteral("played")).toBool());
}

TEST_F(MessageDatabase, ADeletedRowIsFoundByIdSkippedAsTheLastAndRevivedByAResend)
{
    const ChatMsgPtr older = message(1);
    const ChatMsgPtr newer = message(2);
    save({older, newer, message(3, peerUid, ChatMsgType::HiddenLessonReport),
          message(4, peerUid, ChatMsgType::PinTip)});

    ChatMsgPtr last;
    ASSERT_TRUE(database().getLastChatMsg(group, last));
    EXPECT_EQ(last->msgID(), 4U) << "a pin tip is shown";

    // A new object with another local id than the stored row, so the deletion has to find the row
    // by its message id.
    database().deleteChatMsg(message(4), false);
    database().deleteChatMsg(newer, false);
    ASSERT_TRUE(database().getLastChatMsg(group, last));
    // 4 and 2 are deleted and 3 is of a kind that isn't shown, which leaves 1.
    EXPECT_EQ(last->msgID(), 1U) << "deleted and ignored rows are skipped";
    ASSERT_NE(byMsgID(2), nullptr);
    EXPECT_TRUE(byMsgID(2)->isDeleted());

    const ChatMsgPtr failed = message(0, ownUid);
    save({failed});
    database().deleteChatMsg(failed, false);
    failed->setIsDeleted(false);
    // Saving the same local id with the deleted flag cleared revives the row, whereas a fetched
    // copy with a new local id leaves its row deleted.
    save({failed});
    ChatMsgPtr resent;
    ASSERT_TRUE(database().getChatMsgByLocalID(group, failed->localID(), resent));
    EXPECT_FALSE(resent->isDeleted());
    ASSERT_TRUE(database().getLastChatMsg(group, last));
    // Its message id 0 and its time are both below those of message 1, so neither alone can decide
    // which message is last.
    EXPECT_EQ(last->localID(), failed->localID());
}

TEST_F(MessageDatabase, CountsBetweenIdsOnlyWhatWouldBeUnread)
{
    const ChatMsgPtr weak = message(4);
    weak->setWeakUnread();
    save({message(1), message(2), message(3, ownUid), weak, message(5, peerUid, ChatMsgType::RecallTip),
          message(6), message(7)});
    database().deleteChatMsg(message(7), false);

    struct Case
    {
        quint64 from;
        quint64 to;
        uint count;
    };
    // Only 1, 2 and 6 count: 3 is the user's own, 4 is weakly unread, 5 is a recall tip and 7 is
    // deleted. The lower end is excluded and the upper one included, so (2, 6] holds just 6, (1,
    // 2] just 2, and the reversed (5, 1] nothing.
    for (const Case &c : {Case{0, 7, 3}, Case{1, 2, 1}, Case{2, 2, 0}, Case{6, 6, 0}, Case{5, 1, 0},
                          Case{2, 6, 1}, Case{6, 100, 0}}) {
        EXPECT_EQ(database().countChatMsgsBetween(group, c.from, c.to), c.count)
            << "(" << c.from << ", " << c.to << "]";
    }
}

TEST_F(MessageDatabase, UnsignedIdsKeepTheirOrderInRangesAndPages)
{
    // As a signed 64-bit number high + 1 would be negative and sort before 5, while high - 1 is
    // the largest positive one. The ids lie on both sides of that border.
    constexpr quint64 high = quint64(1) << 63;
    save({message(high + 2), message(5), message(high + 1), message(high - 1)});

    std::vector<ChatMsgPtr> page;
    // The three newest of four messages, oldest first, so 5 drops out.
    ASSERT_TRUE(database().queryChatMsgs(group, page, 3, quint64(0)));
    EXPECT_EQ(msgIDsOf(page), (std::vector<quint64>{high - 1, high + 1, high + 2})) << "0 is the newest";
    // The given id is part of the page, and the earlier content of the vector is replaced.
    ASSERT_TRUE(database().queryChatMsgs(group, page, 10, high + 1));
    EXPECT_EQ(msgIDsOf(page), (std::vector<quint64>{5, high - 1, high + 1}));

    EXPECT_EQ(msgIDsOf(range(high + 2, high - 1)), (std::vector<quint64>{high - 1, high + 1, high + 2}));
    std::vector<quint64> stored;
    // An id without a row, here 6, is simply missing from the result.
    database().getChatMsgsByMsgIDs(group, {high + 1, 6, high + 2}, stored);
    EXPECT_EQ(stored, (std::vector<quint64>{high + 1, high + 2}));
    ASSERT_NE(byMsgID(high + 2), nullptr);
    EXPECT_NE(byMsgID(high + 2), byMsgID(high + 2)) << "every read is a fresh object";
}

TEST_F(MessageDatabase, UnknownMessagesArePagedAfterAnId)
{
    std::vector<UnknownMsgRecord> records(4);
    for (quint64 i = 0; i < records.size(); ++i) {
        records[i].msgID = 100 + i;
        records[i].clusterId = group;
        records[i].data = QByteArray("body") + QByteArray::number(i);
    }
    database().saveUnknownMsgs(records);

    std::vector<UnknownMsgRecord> page;
    database().queryUnknownMsgs(page, 0, 2);
    ASSERT_EQ(page.size(), 2U);
    EXPECT_EQ(page[0].msgID, 100U);
    EXPECT_EQ(page[1].data, QByteArray("body1"));
    // The rows were stored one after another, so the id after page[1] belongs to message 102.
    // Messages 100 and 102 go, 101 and 103 stay.
    database().removeUnknownMsgs({page[0].id, page[1].id + 1});

    // Removing rows ahead of the cursor skips nothing that is left.
    database().queryUnknownMsgs(page, page[1].id, 10);
    ASSERT_EQ(page.size(), 1U);
    EXPECT_EQ(page[0].msgID, 103U);
}

TEST_F(MessageDatabase, SavesFromSeveralThreadsAllLand)
{
    constexpr int threads = 4;
    constexpr quint64 each = 150;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t) {
        // Thread t saves the ids from t * 150 + 1 to (t + 1) * 150, so the four ranges fill 1 to
        // 600 without a gap or an overlap.
        writers.emplace_back([t] {
            for (quint64 i = 1; i <= each; ++i)
                EXPECT_TRUE(database().saveChatMsgs({message(t * each + i)}));
        });
    }
    for (std::thread &writer : writers)
        writer.join();
    EXPECT_EQ(range(1, threads * each).size(), threads * each);
}

TEST_F(MessageDatabase, AFileThatIsNoDatabaseIsReportedAndLeftAlone)
{
    // Closed first, so that the next use has to open the file written below.
    database().close();
    const QString path = DataBaseEngine::filePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QByteArray garbage(8192, 'x');
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }

    const Testing::LogCapture log;
    EXPECT_FALSE(database().saveChatMsgs({message(1)}));
    EXPECT_EQ(byMsgID(1), nullptr);
    // The save and the read both fail, but the reason is told once.
    EXPECT_EQ(log.warningCount(), 1);
    EXPECT_EQ(log.warningCount("DataBaseEngine: " + path + " can't be opened: "), 1);
    EXPECT_EQ(log.warningCount("not a database"), 1);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The refused file must keep every byte, since it may be something the user needs.
    EXPECT_EQ(file.readAll(), garbage);
}

// One state in which the database may find its file, and what it should say about it.
struct ClaimCase
{
    const char *name;
    /// Readies the signed-in user's file below \a folder, and returns what has to live until the end of the
    /// case.
    std::function<std::shared_ptr<void>(const QString &folder)> arrange;
    /// What the one warning says, with %1 for the file; empty when the file is taken.
    QStringList warning;
};

class FileClaim : public MessageDatabase, public testing::WithParamInterface<ClaimCase>
{
};

/// A writer in another process that holds the file until it is killed, and keeps it then.
std::shared_ptr<void> heldBy(const QString &folder, bool isKilled)
{
    auto holder = std::make_shared<Writer>("hold", folder);
    EXPECT_EQ(holder->nextLine(), "stored");
    if (isKilled)
        holder->kill();
    return holder;
}

TEST_P(FileClaim, TakesAFreeOrDeadClaimAndSaysOnceWhyNotElse)
{
    const ClaimCase &kase = GetParam();
    // Has to stay in scope to the end: dropping it would kill a living holder and free the file.
    const std::shared_ptr<void> kept = kase.arrange(m_folder.path());
    const QString file = DataBaseEngine::filePath();
    const bool isTaken = kase.warning.isEmpty();

    const Testing::LogCapture log;
    // Both saves and the read between them must agree: all work when the file is taken, all fail
    // when it isn't.
    EXPECT_EQ(database().saveChatMsgs({message(1)}), isTaken);
    EXPECT_EQ(byMsgID(1) != nullptr, isTaken);
    EXPECT_EQ(database().saveChatMsgs({message(2)}), isTaken);
    EXPECT_EQ(log.warningCount(), isTaken ? 0 : 1) << log.qtWarnings().join('\n').toStdString();
    // Copied on purpose, because replace() changes the string and the parameter is constant.
    for (QString part : kase.warning) {
        part.replace("%1", file);
        EXPECT_EQ(log.warningCount(part), 1) << part.toStdString();
    }
    if (!isTaken) {
        // Tried again when the sessions are loaded, and not told again for the same reason.
        Sessions sessions;
        database().loadSessions(sessions, true);
        EXPECT_FALSE(database().saveChatMsgs({message(3)}));
        EXPECT_EQ(log.warningCount(), 1) << log.qtWarnings().join('\n').toStdString();
        return;
    }

    // Held for real: another process is refused with one warning, and stores nothing.
    Writer other("hold", m_folder.path());
    EXPECT_EQ(other.nextLine(), "refused");
    other.kill();
    EXPECT_EQ(other.warningCount(), 1);
    ChatMsgPtr theirs;
    EXPECT_FALSE(database().getChatMsgByMsgID(ClusterID(77, ClusterType::Group), other.firstMsgID(), theirs));
    // Let go with the file.
    database().close();
    // Succeeds only if close() gave up the claim along with the file.
    Writer next("hold", m_folder.path());
    EXPECT_EQ(next.nextLine(), "stored");
}

// The expected texts are split around what varies from run to run, such as the process id of the
// holder. An empty list means that the file has to be taken without a warning.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileClaim,
    testing::Values(
        ClaimCase{"Free", [](const QString &) { return nullptr; }, {}},
        ClaimCase{"LeftByAKilledHolder", [](const QString &folder) { return heldBy(folder, true); }, {}},
        ClaimCase{"HeldByALiveProcess",
                  [](const QString &folder) { return heldBy(folder, false); },
                  {"DataBaseEngine: %1 can't be opened: process ", " holds %1.lock"}},
        ClaimCase{"BelowAFile",
                  [](const QString &folder) {
                      // Opening creates a plain file where the path needs a folder, so the folders
                      // below it can't be made.
                      QFile blocker(folder + "/blocked");
                      EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
                      IxoBaseUtils::setServer2path(blocker.fileName());
                      return nullptr;
                  },
                  {"DataBaseEngine: %1 can't be opened: the folder ",
                   "/blocked/history can't be made: ", "/blocked is a file"}},
        ClaimCase{"FileIsAFolder",
                  [](const QString &) {
                      // Puts a folder at the very path of the database file.
                      EXPECT_TRUE(QDir().mkpath(DataBaseEngine::filePath()));
                      return nullptr;
                  },
                  {"DataBaseEngine: %1 can't be opened: "}}),
    [](const testing::TestParamInfo<ClaimCase> &info) { return std::string(info.param.name); });

TEST_F(MessageDatabase, AFileRefusedToItsHoldersKillIsTakenWhenTheSessionsAreLoadedNext)
{
    Writer holder("hold", m_folder.path());
    EXPECT_EQ(holder.nextLine(), "stored");
    // Asked for while the process runs, since a QProcess has no process id after its end.
    const quint64 holdersMsgID = holder.firstMsgID();
    const Testing::LogCapture log;
    EXPECT_FALSE(database().saveChatMsgs({message(1)}));
    holder.kill();
    EXPECT_FALSE(database().saveChatMsgs({message(2)})) << "refused until the sessions are loaded";

    Sessions sessions;
    // Loading the sessions is the moment at which a refused file is tried again.
    database().loadSessions(sessions, true);
    EXPECT_TRUE(database().saveChatMsgs({message(3)}));
    EXPECT_NE(byMsgID(3), nullptr);
    // A refused save isn't kept for later, so message 2 doesn't appear once the file is open.
    EXPECT_EQ(byMsgID(2), nullptr);
    ChatMsgPtr holders;
    EXPECT_TRUE(database().getChatMsgByMsgID(ClusterID(77, ClusterType::Group), holdersMsgID, holders));
    EXPECT_EQ(log.warningCount(), 1) << log.qtWarnings().join('\n').toStdString();
}

TEST_F(MessageDatabase, AUserWhoSignsInLaterHasTheirOwnFileClaimedAndTheFirstOneLetGo)
{
    save({message(1)});
    CoreEngine::instance()->signIn(peerUid, QStringLiteral("Ben"));
    // Goes to the file of the second user, which is opened and claimed by now.
    save({message(2)});

    Writer first("hold", m_folder.path(), ownUid);
    // The first user's file is free again although this process goes on running.
    EXPECT_EQ(first.nextLine(), "stored");
    Writer later("hold", m_folder.path(), peerUid);
    EXPECT_EQ(later.nextLine(), "refused");
}

/// The end of a transfer changes the content, the extra and the sent status in one updateChatMsgs(): a
/// process killed while it writes one leaves the message as it was before that end or after it.
TEST_F(MessageDatabase, ATransferEndSurvivesKill9WholeOrNotAtAll)
{
    const ClusterID written(77, ClusterType::Group);
    // Killed at different points of a write: a round takes a few milliseconds.
    for (const int delayUs : {0, 300, 700, 1100, 1600, 2200, 3000}) {
        SCOPED_TRACE(delayUs);
        // Longer delays also let more rounds pass first: 0 waits for 1 round, 700 for 8 and 3000
        // for 31.
        const int rounds = 1 + delayUs / 100;
        Writer writer("transfer", m_folder.path());
        const QByteArray local = writer.nextLine();
        ASSERT_TRUE(local.startsWith("local ")) << local.toStdString();
        QByteArray confirmed;
        while (confirmed.toInt() < rounds) {
            confirmed = writer.nextLine();
            ASSERT_FALSE(confirmed.isEmpty());
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        writer.kill();
        // The writer went on during the sleep, so rounds may have been printed after the last one
        // read above. Without any, that one still holds.
        const int returned = writer.lastLine(confirmed).toInt();

        ChatMsgPtr stored;
        // Skips the six characters of "local " to reach the number.
        ASSERT_TRUE(database().getChatMsgByLocalID(written, local.mid(6).toULongLong(), stored));
        const std::optional<int> round = Testing::transferRoundOf(*stored);
        ASSERT_TRUE(round) << "a row of mixed rounds: " << stored->content().toStdString();
        EXPECT_GE(*round, returned) << "an end whose write had returned is lost";
        // The kill can fall between a finished write and the printing of its line. After a printed
        // 8, the row may hold round 8 or 9, but no other.
        EXPECT_LE(*round, returned + 1);
        // The next writer's claim.
        database().close();
    }
}

} // namespace
