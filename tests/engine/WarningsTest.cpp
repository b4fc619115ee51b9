#include "harness/EngineTest.h"
#include "harness/LogCapture.h"
#include "platform/base/IxoBaseUtils.h"
#include "platform/common/DataBaseEngine.h"
#include "platform/core/CoreEngine.h"

#include <QDir>
#include <QFile>
#include <QLockFile>

#include <functional>
#include <memory>
#include <thread>

using namespace IxoChatEngine;
using namespace Testing;

namespace {

using Warnings = EngineTest;

/// The folder is held the way a second client process holds it: by a lock file with the id of a live
/// process. This process lets go of the database first.
std::unique_ptr<QLockFile> holdElsewhere()
{
    DataBaseEngine::instance()->close();
    auto holder = std::make_unique<QLockFile>(DataBaseEngine::filePath() + ".lock");
    holder->setStaleLockTime(0);
    EXPECT_TRUE(holder->tryLock(0));
    return holder;
}

struct InitCase
{
    const char *name;
    /// Readies the account before init(), and returns what has to live until the end of the case.
    std::function<std::shared_ptr<void>(const QString &folder)> arrange;
    /// The one warning of init(), with %1 for the account's folder; empty for none.
    QString warning;
};

class InitWarnings : public Warnings, public testing::WithParamInterface<InitCase>
{
};

TEST_P(InitWarnings, InitSaysOnceWhatIsWrongAndStillCompletes)
{
    const InitCase &kase = GetParam();
    ChatEngine::release();
    const std::shared_ptr<void> kept = kase.arrange(sandbox.folder());

    const LogCapture log;
    engine = ChatEngine::instance();
    SignalLog ready(engine, &ChatEngine::initComplete);
    engine->init();
    // Each store and read after it must not warn again.
    engine->chatWith(group, {});
    engine->sentTextChatMsg(group, "hello");
    settle();

    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(log.warningCount(), kase.warning.isEmpty() ? 0 : 1)
        << log.qtWarnings().join('\n').toStdString();
    if (!kase.warning.isEmpty()) {
        EXPECT_EQ(log.warningCount(kase.warning.arg(sandbox.folder())), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    DataFolder, InitWarnings,
    testing::Values(
        // Also after an engine of this process, released, held the folder.
        InitCase{"SignedInWithAFolderOfItsOwn", [](const QString &) { return nullptr; }, {}},
        InitCase{"NobodySignedIn",
                 [](const QString &) {
                     CoreEngine::instance()->signOut();
                     return nullptr;
                 },
                 "nobody is signed in: the messages are kept as user 0's, in the data folder %1"},
        InitCase{
            "FolderIsAFile",
            [](const QString &folder) {
                QFile blocker(folder + "/blocked");
                EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
                IxoBaseUtils::setServer2path(blocker.fileName());
                return nullptr;
            },
            "DataBaseEngine: %1/blocked/history/Chat1001.db can't be opened: the folder %1/blocked/history "
            "can't be made: %1/blocked is a file"},
        InitCase{"DatabaseIsAFolder",
                 [](const QString &folder) {
                     // Another server's folder, whose database this process has not opened yet.
                     IxoBaseUtils::setServer2path(folder + "/other");
                     EXPECT_TRUE(QDir().mkpath(DataBaseEngine::filePath()));
                     return nullptr;
                 },
                 "DataBaseEngine: %1/other/history/Chat1001.db can't be opened: "},
        InitCase{"FolderHeldByAnotherProcess",
                 [](const QString &) { return std::shared_ptr<void>(holdElsewhere()); },
                 "DataBaseEngine: %1/history/Chat1001.db can't be opened: process "}),
    [](const testing::TestParamInfo<InitCase> &info) { return std::string(info.param.name); });

TEST_F(Warnings, AnEngineRefusedTheFolderStoresNothingAndLeavesTheHoldersMessages)
{
    quint64 kept = 0;
    engine->sentTextChatMsg(group, "kept", {}, 0, {}, &kept);
    settle();

    ChatEngine::release();
    {
        const auto holder = holdElsewhere();
        const LogCapture log;
        engine = ChatEngine::instance();
        // The engine follows the server before init(): the database refuses what it would open for it.
        sandbox.server().say(group, Sandbox::Sandbox::peerUid, "early");
        settle();
        engine->init();
        IxoEngine::Sessions sessions;
        engine->getSessions(sessions);
        EXPECT_TRUE(sessions.empty());

        quint64 lost = 0;
        engine->sentTextChatMsg(group, "lost", {}, 0, {}, &lost);
        settle();
        // The refusal is the one warning: no write that it stops is told of again.
        EXPECT_EQ(log.warningCount(), 1) << log.qtWarnings().join('\n').toStdString();
        EXPECT_EQ(
            log.warningCount("DataBaseEngine: " + DataBaseEngine::filePath() + " can't be opened: process "),
            1);
        ChatEngine::release();
    }

    // The holder is gone: the next init() takes the folder, and finds only the holder's message.
    const LogCapture log;
    restart();
    EXPECT_EQ(log.warningCount(), 0) << log.qtWarnings().join('\n').toStdString();
    std::vector<ChatMsgPtr> stored;
    EXPECT_TRUE(store().queryChatMsgs(group, stored, 10, 0));
    ASSERT_EQ(stored.size(), 1U);
    EXPECT_EQ(stored[0]->localID(), kept);
    EXPECT_EQ(stored[0]->content(), "kept");
}

/// Two claims within one process are one: neither refuses the other.
TEST_F(Warnings, InitFromTwoThreadsAtOnceKeepsTheStoreOpen)
{
    constexpr int inits = 20;
    const LogCapture log;
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < inits; ++i)
                engine->init();
        });
    }
    for (std::thread &thread : threads)
        thread.join();

    quint64 localId = 0;
    engine->sentTextChatMsg(group, "after", {}, 0, {}, &localId);
    settle();
    EXPECT_EQ(log.warningCount(), 0) << log.qtWarnings().join('\n').toStdString();
    ChatMsgPtr msg;
    EXPECT_TRUE(store().getChatMsgByLocalID(group, localId, msg));
}

TEST_F(Warnings, ASendToAClusterTheContactsEngineDoesNotKnowSaysWhichOnce)
{
    const ClusterID unknown(4242, ClusterType::Group);
    QFile file(sandbox.folder() + "/notes.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("notes");
    file.close();

    const std::vector<std::pair<const char *, std::function<void()>>> sends{
        {"text", [&] { engine->sentTextChatMsg(unknown, "hello"); }},
        {"rich text", [&] { engine->sentRichTextChatMsg(unknown, ChatMsgType::RichText, "{}"); }},
        {"local file", [&] { EXPECT_EQ(engine->sendLocalFile(unknown, 0, file.fileName()), -1); }},
        {"cloud image", [&] { EXPECT_EQ(engine->sendCloudImage(unknown, 1, 77, 0), -1); }},
    };
    for (const auto &[name, send] : sends) {
        SignalLog added(engine, &ChatEngine::addSessions);
        const LogCapture log;
        send();
        settle();
        EXPECT_EQ(log.warningCount("knows no cluster " + unknown.toString()), 1) << name;
        EXPECT_EQ(added.count(), 0) << name;
    }
}

} // namespace
