/*
 * Makes the folder of the message database and claims it for one process through a lock file
 * beside the database. A step that fails logs a warning and leaves the engine storing nothing.
 * Only a claim held by another process also keeps the database closed, which the next open() or
 * the destructor undoes.
 */
#include "store/DataFolder.h"

#include "platform/core/CoreEngine.h"
#include "store/Database.h"
#include "support/Logging.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace IxoChatEngine {

namespace {

/// Why \a folder can't be made: the nearest part of its path that exists is a file, or can't be written.
QString whyNotMade(const QString &folder)
{
    // Climbs until something exists: for /a/b/c with only /a present it stops at /a, and blames
    // its permissions if that is a folder. The root check ends the climb.
    QFileInfo existing(folder);
    while (!existing.exists() && !existing.isRoot())
        existing = QFileInfo(existing.absolutePath());
    return existing.isDir() ? QStringLiteral("%1 can't be written").arg(existing.absoluteFilePath())
                            : QStringLiteral("%1 is a file").arg(existing.absoluteFilePath());
}

} // namespace

// Defined here because the unique_ptr needs the complete QLockFile, which the header only
// declares.
ProcessClaim::ProcessClaim() = default;
ProcessClaim::~ProcessClaim() = default;

std::optional<ProcessClaim::Refusal> ProcessClaim::take(const QString &path)
{
    // Without this, taking the same path twice would meet this object's own lock and be refused.
    release();
    auto lock = std::make_unique<QLockFile>(path);
    // Only a dead owner makes a claim stale, never its age: an engine may run for days.
    lock->setStaleLockTime(0);
    // Zero means one attempt without waiting. On failure the member stays empty, so isHeld() is
    // false.
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        return std::nullopt;
    }

    switch (lock->error()) {
    case QLockFile::LockFailedError: {
        qint64 pid = 0;
        QString host;
        QString application;
        if (!lock->getLockInfo(&pid, &host, &application))
            return Refusal{true, QStringLiteral("another process holds %1").arg(path)};
        return Refusal{
            true, QStringLiteral("process %1 (%2) on %3 holds %4").arg(pid).arg(application, host, path)};
    }
    case QLockFile::PermissionError:
        return Refusal{false, QStringLiteral("%1 can't be written").arg(path)};
    default:
        return Refusal{false, QStringLiteral("%1 can't be made").arg(path)};
    }
}

void ProcessClaim::release()
{
    m_lock.reset();
}

bool ProcessClaim::isHeld() const
{
    return m_lock && m_lock->isLocked();
}

DataFolder::~DataFolder()
{
    if (m_isRefused)
        database().keepClosed(false);
}

void DataFolder::open()
{
    // Undoes an earlier refusal, so that each open() starts with a database that may be opened.
    if (std::exchange(m_isRefused, false))
        database().keepClosed(false);
    // Assumed until the claim succeeds, so the early returns below need not set it.
    m_storesNothing = true;

    const QString file = DataBaseEngine::filePath();
    if (CoreEngine::instance()->getCurrentUid() == 0)
        qCWarning(lcStore).noquote() << "nobody is signed in: the messages are kept as user 0's, in" << file;

    const QString folder = QFileInfo(file).path();
    if (!QDir().mkpath(folder)) {
        // A claim from an earlier open() may still be held here; on the other path take() lets it
        // go itself.
        m_claim.release();
        qCWarning(lcStore).noquote() << "the data folder" << folder << "can't be made:" << whyNotMade(folder)
                                     << "- no message is stored";
        return;
    }

    const auto refusal = m_claim.take(claimPath(file));
    if (!refusal) {
        m_storesNothing = false;
        return;
    }
    if (!refusal->isHeldElsewhere) {
        qCWarning(lcStore).noquote() << "the data folder" << folder << "can't be used:" << refusal->reason
                                     << "- no message is stored";
        return;
    }
    qCWarning(lcStore).noquote() << "the data folder" << folder
                                 << "belongs to another engine:" << refusal->reason
                                 << "- this one stores and reads no message until it is released";
    database().keepClosed(true);
    m_isRefused = true;
}

QString DataFolder::claimPath(const QString &database)
{
    return database + QStringLiteral(".lock");
}

} // namespace IxoChatEngine
