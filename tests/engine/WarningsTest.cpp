#include "harness/EngineTest.h"
#include "harness/LogCapture.h"
#include "platform/base/IxoBaseUtils.h"
#include "platform/common/DataBaseEngine.h"
#include "platform/core/CoreEngine.h"
#include "store/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QLockFile>

#include <functional>
#include <memory>

using namespace IxoChatEngine;
using namespace Testing;

namespace {

using Warnings = EngineTest;

QString claimPath()
{
    return DataFolder::claimPath(DataBaseEngine::filePath());
}

/// The folder is held the way a second client process holds it.
std::unique_ptr<QLockFile> holdElsewhere()
{
    auto holder = std::make_unique<QLockFile>(claimPath());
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
                 "nobody is signed in: the messages are kept as user 0's, in %1/history/Chat0.db"},
        InitCase{"FolderIsAFile",
                 [](const QString &folder) {
                     QFile blocker(folder + "/blocked");
                     EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
                     IxoBaseUtils::setServer2path(blocker.fileName());
                     return nullptr;
                 },
                 "the data folder %1/blocked/history can't be made: %1/blocked is a file"},
        InitCase{"DatabaseIsAFolder",
                 [](const QString &folder) {
                     // Another server's folder, whose database this process has not opened yet.
                     IxoBaseUtils::setServer2path(folder + "/other");
                     EXPECT_TRUE(QDir().mkpath(DataBaseEngine::filePath()));
                     return nullptr;
                 },
                 "the message database %1/other/history/Chat1001.db can't be opened: "},
        InitCase{"FolderHeldByAnotherProcess",
                 [](const QString &) { return std::shared_ptr<void>(holdElsewhere()); },
                 "the data folder %1/history belongs to another engine: process "}),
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
        restart();
        IxoEngine::Sessions sessions;
        engine->getSessions(sessions);
        EXPECT_TRUE(sessions.empty());

        quint64 lost = 0;
        engine->sentTextChatMsg(group, "lost", {}, 0, {}, &lost);
        settle();
        // The refusal is the one warning: no write that it stops is told of again.
        EXPECT_EQ(log.warningCount(), 1) << log.qtWarnings().join('\n').toStdString();
        ChatEngine::release();
        ChatMsgPtr msg;
        EXPECT_FALSE(DataBaseEngine::instance()->getChatMsgByLocalID(group, lost, msg));
    }

    restart();
    ChatMsgPtr msg;
    EXPECT_TRUE(store().getChatMsgByLocalID(group, kept, msg));
    ASSERT_TRUE(msg);
    EXPECT_EQ(msg->content(), "kept");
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
