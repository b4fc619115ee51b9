#include "platform/common/database/ProcessClaim.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <stdexcept>

namespace IxoEngine::Database {
namespace {

[[noreturn]] void refuse(const QString &why)
{
    throw std::runtime_error(why.toStdString());
}

/// Why \a folder can't be made: the nearest part of its path that exists is a file, or can't be written.
QString whyNotMade(const QString &folder)
{
    QFileInfo existing(folder);
    while (!existing.exists() && !existing.isRoot())
        existing = QFileInfo(existing.absolutePath());
    return existing.isDir() ? QStringLiteral("%1 can't be written").arg(existing.absoluteFilePath())
                            : QStringLiteral("%1 is a file").arg(existing.absoluteFilePath());
}

} // namespace

ProcessClaim::ProcessClaim(const QString &path) : m_lock(std::make_unique<QLockFile>(path))
{
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder))
        refuse(QStringLiteral("the folder %1 can't be made: %2").arg(folder, whyNotMade(folder)));

    // Only a dead owner makes a claim stale, never its age: a process may hold it for days.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return;
    switch (m_lock->error()) {
    case QLockFile::LockFailedError: {
        qint64 pid = 0;
        QString host;
        QString application;
        if (!m_lock->getLockInfo(&pid, &host, &application))
            refuse(QStringLiteral("another process holds %1").arg(path));
        refuse(QStringLiteral("process %1 (%2) on %3 holds %4").arg(pid).arg(application, host, path));
    }
    case QLockFile::PermissionError:
        refuse(QStringLiteral("%1 can't be written").arg(path));
    default:
        refuse(QStringLiteral("%1 can't be made").arg(path));
    }
}

ProcessClaim::~ProcessClaim() = default;

} // namespace IxoEngine::Database
