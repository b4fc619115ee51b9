#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace IxoEngine::Database {

/// A lock file that one process at a time may hold, beside the file that it guards. The claim of a process
/// that died is taken over.
class ProcessClaim
{
public:
    /// Claims \a path, making its folder. Throws why not: whose it is, or what is out of reach.
    explicit ProcessClaim(const QString &path);
    ~ProcessClaim();
    Q_DISABLE_COPY_MOVE(ProcessClaim)

private:
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace IxoEngine::Database
