/*
 * Checks that ProcessClaim takes a lock file that is free or was left by a dead process, and
 * refuses one that is held or can't be created. Each ClaimCase readies the path; one test body
 * then takes the claim and either judges the refusal or tries the lock with a second QLockFile,
 * before and after release().
 */
#include "store/DataFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

using namespace IxoChatEngine;

namespace {

/// Leaves a claim on \a path as a process that was killed while it held it.
void leaveFromAKilledProcess(const QString &path)
{
    const pid_t child = fork();
    if (child == 0) {
        QLockFile lock(path);
        lock.lock();
        // SIGKILL runs no destructors, so the lock file stays behind.
        raise(SIGKILL);
    }
    ASSERT_GT(child, 0);
    // Reaps the child: until then its process id still exists, and the lock would look held by a
    // live process.
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(QFile::exists(path));
}

struct ClaimCase
{
    // Becomes part of the test's name, so it has to be unique and fit for an identifier.
    const char *name;
    /// Below the test's folder.
    const char *file;
    /// Readies \a path, and returns what has to live until the end of the case.
    std::function<std::shared_ptr<void>(const QString &path)> arrange;
    bool isTaken;
    // Looked at only when the claim is refused.
    bool isHeldElsewhere;
};

class ProcessClaimTest : public testing::TestWithParam<ClaimCase>
{
protected:
    const QTemporaryDir folder;
};

TEST_P(ProcessClaimTest, TakesAFreeOrDeadClaimAndRefusesALiveOne)
{
    const ClaimCase &kase = GetParam();
    const QString path = folder.filePath(kase.file);
    // Keeps the live holder's lock; dropped any sooner, the lock would be let go and the claim
    // would succeed.
    const std::shared_ptr<void> kept = kase.arrange(path);

    ProcessClaim claim;
    const auto refusal = claim.take(path);
    EXPECT_EQ(!refusal, kase.isTaken);
    EXPECT_EQ(claim.isHeld(), kase.isTaken);
    if (refusal) {
        EXPECT_EQ(refusal->isHeldElsewhere, kase.isHeldElsewhere);
        EXPECT_TRUE(refusal->reason.contains(path)) << refusal->reason.toStdString();
        return;
    }

    // Held for real: a second process can't have it until it is let go.
    QLockFile other(path);
    // With 0 no lock counts as stale by its age, so only release() can let this one in.
    other.setStaleLockTime(0);
    EXPECT_FALSE(other.tryLock(0));
    claim.release();
    EXPECT_TRUE(other.tryLock(0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessClaimTest,
    testing::Values(ClaimCase{"Free", "Chat1.db.lock", [](const QString &) { return nullptr; }, true, false},
                    ClaimCase{"LeftByAKilledProcess", "Chat1.db.lock",
                              [](const QString &path) {
                                  leaveFromAKilledProcess(path);
                                  return nullptr;
                              },
                              true, false},
                    ClaimCase{"HeldByALiveOne", "Chat1.db.lock",
                              [](const QString &path) {
                                  auto holder = std::make_shared<QLockFile>(path);
                                  EXPECT_TRUE(holder->tryLock(0));
                                  return std::shared_ptr<void>(holder);
                              },
                              false, true},
                    ClaimCase{"BelowAFile", "blocked/Chat1.db.lock",
                              [](const QString &path) {
                                  // A plain file stands where the folder should be, so the lock
                                  // file can't be created although nobody holds it.
                                  QFile blocker(QFileInfo(path).path());
                                  EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
                                  return nullptr;
                              },
                              false, false}),
    [](const testing::TestParamInfo<ClaimCase> &info) { return std::string(info.param.name); });

} // namespace
