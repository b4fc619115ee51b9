#pragma once

#include <QString>

#include <memory>
#include <optional>

class QLockFile;

namespace IxoChatEngine {

/// A file that one process at a time may claim. The claim of a process that died is taken over.
class ProcessClaim
{
public:
    ProcessClaim();
    ~ProcessClaim();
    Q_DISABLE_COPY_MOVE(ProcessClaim)

    struct Refusal
    {
        /// Another live process holds it, rather than the file being out of reach.
        bool isHeldElsewhere = false;
        QString reason;
    };

    /// Claims \a path. Nothing when it is held; else why not. A claim held already is let go first.
    std::optional<Refusal> take(const QString &path);
    void release();
    bool isHeld() const;

private:
    std::unique_ptr<QLockFile> m_lock;
};

/// The signed-in user's message database, claimed for this process from open() until the end: local ids
/// are unique within one process only, so two engines on one folder would replace each other's messages.
/// Refused, the database stays shut, so that this engine stores and reads nothing.
class DataFolder
{
public:
    ~DataFolder();

    /// Makes the database's folder and claims it, with one warning when nobody is signed in, when the
    /// folder can't be made or written, or when another process holds it.
    void open();

    /// Whether open() refused the folder, with its one warning: no message is stored then.
    bool storesNothing() const { return m_storesNothing; }

    /// The claim beside \a database, the file of the message database.
    static QString claimPath(const QString &database);

private:
    ProcessClaim m_claim;
    bool m_isRefused = false;
    bool m_storesNothing = false;
};

} // namespace IxoChatEngine
