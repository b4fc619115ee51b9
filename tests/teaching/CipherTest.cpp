/*
 * Runs the task store with a right, a wrong and an empty passphrase, then opens its files with
 * plain SQLite. The singleton is released before each change, so that the next instance starts
 * with the new setting. A run with the wrong passphrase must neither see nor harm the stored
 * course.
 */
#include "IxoChatEngine/TaskSyncManager.h"
#include "harness/LogCapture.h"
#include "platform/base/IxoBaseUtils.h"
#include "platform/base/IxoSettings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <thread>

namespace {

TaskSyncManager *restartWith(const QString &passphrase)
{
    TaskSyncManager::release();
    IxoSettings::instance()->setSetting(TaskSyncManager::passphraseSetting, passphrase);
    return TaskSyncManager::instance();
}

bool plainSqliteReads(const QString &path)
{
    sqlite3 *database = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is not made, so the query fails for it too.
    sqlite3_open_v2(path.toUtf8().constData(), &database, SQLITE_OPEN_READWRITE, nullptr);
    const int result = sqlite3_exec(database, "SELECT * FROM TaskSnapshot", nullptr, nullptr, nullptr);
    sqlite3_close(database);
    return result == SQLITE_OK;
}

} // namespace

TEST(Cipher, TheTaskDatabaseStaysEncryptedBesidePlainSqlite)
{
    const QTemporaryDir folder;
    IxoBaseUtils::setServer2path(folder.path());
    const Testing::LogCapture log;
    const IxoEngine::ClusterID course(1, IxoEngine::ClusterType::Course);
    // Put between quotes as it stands, this would end at its own quote and leave the key secret,
    // the very passphrase the second run tries.
    const QString passphrase = "secret'; --";

    restartWith(passphrase)->updateExamSnapshot({{1, 2}});
    TaskSyncManager *intruder = restartWith("secret");
    EXPECT_TRUE(intruder->queryTaskNum({course}).empty());
    std::thread([&] { intruder->updateExamSnapshot({}); }).join();
    // Two failed uses on two threads still give a single warning.
    EXPECT_EQ(log.warningCount("cannot open the task database"), 1);
    EXPECT_FALSE(log.contains("secret"));

    EXPECT_EQ(restartWith(passphrase)->queryTaskNum({course}).size(), 1U);
    restartWith("");
    TaskSyncManager::release();

    QFile file(folder.filePath("history/Task0S_3.0.db"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().startsWith("SQLite format 3"));
    EXPECT_FALSE(plainSqliteReads(file.fileName()));
    EXPECT_TRUE(plainSqliteReads(folder.filePath("history/Task0_3.0.db")));
}
