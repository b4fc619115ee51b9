#pragma once

#include <QString>

#include <atomic>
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
/// Refused, or out of reach, the database stays shut until the next open(), so that this engine stores and
/// reads nothing and the one warning says so.
class DataFolder
{
public:
    ~DataFolder();

    /// Makes the database's folder, claims it and opens the database, with one warning when nobody is signed
    /// in, when the folder can't be made or written, when another process holds it, or when the database
    /// can't be opened.
    void open();
    /// Whether open() kept the database shut. Any thread.
    bool isShut() const { return m_isShut; }

    /// The claim beside \a database, the file of the message database.
    static QString claimPath(const QString &database);

private:
    void shut();

    ProcessClaim m_claim;
    std::atomic_bool m_isShut = false;
};

} // namespace IxoChatEngine
