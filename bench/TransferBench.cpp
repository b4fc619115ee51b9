/*
 * Checks that sending and downloading a file takes a bounded amount of memory, whatever the file's
 * size. A random file goes through the engine to the sandbox and back, while the kernel records
 * the peak of resident memory; comparing hashes then proves that the bytes survived. The engine
 * reports progress by signals, which semaphores turn into waits.
 */
#include "Target.h"

#include "IxoChatEngine/ChatEngine.h"
#include "platform/webproxy/FileTransferStatus.h"
#include "sandbox/Sandbox.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QSemaphore>

using namespace IxoEngine;

namespace {

constexpr qint64 MiB = 1024 * 1024;
constexpr int TransferPatienceMs = 600'000;

/// Written a chunk at a time, so that the file never lies in memory.
void writeRandomFile(const QString &path, qint64 size)
{
    QFile file(path);
    Bench::require(file.open(QIODevice::WriteOnly), "the file to send can be written");
    QByteArray chunk(MiB, Qt::Uninitialized);
    for (qint64 written = 0; written < size; written += chunk.size()) {
        // fillRange() counts 32-bit words, so a chunk of 1 MiB takes 262'144 of them. The file
        // grows by whole chunks, so size should be a multiple of MiB.
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(chunk.data()), chunk.size() / 4);
        Bench::require(file.write(chunk) == chunk.size(), "the file to send is written");
    }
}

QByteArray hashOf(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    Bench::require(file.open(QIODevice::ReadOnly) && hash.addData(&file), "a file can be read");
    return hash.result();
}

/// Sends the file at \a path into \a group and downloads it again to \a copy.
void sendAndDownload(const ClusterID &group, const QString &path, const QString &copy)
{
    ChatEngine *engine = ChatEngine::instance();
    const auto sent = std::make_shared<QSemaphore>();
    const auto downloaded = std::make_shared<QSemaphore>();
    // A shared slot for the message the signal delivers. The handler fills it before releasing the
    // semaphore, so it is set once tryAcquire() succeeds.
    auto message = std::make_shared<ChatMsgPtr>();
    const auto onSent =
        QObject::connect(engine, &ChatEngine::msgSendSuccess, [sent, message](ChatMsgPtr msg) {
            *message = msg;
            sent->release();
        });
    const auto onStatus =
        QObject::connect(engine, &ChatEngine::updateTransferStatus, [downloaded](ChatMsgPtr msg) {
            // The signal also reports other transfer states, so only one with the completion
            // status set ends the wait.
            const int state = msg->decodeFromExtra(QStringLiteral("transferState"), 0).toInt();
            if (FileTransferStatusOp::hasStatus(state, FileTransferStatus::DownloadComplete))
                downloaded->release();
        });

    Bench::require(engine->sendLocalFile(group, 0, path, 0, 0) == 1, "the upload starts");
    Bench::require(sent->tryAcquire(1, TransferPatienceMs), "the file is sent");
    ChatMsgPtr msg = *message;
    Bench::require(engine->fileDownload(msg, VelistoFileType::File, copy) == 0, "the download starts");
    Bench::require(downloaded->tryAcquire(1, TransferPatienceMs), "the file is downloaded");
    QObject::disconnect(onSent);
    QObject::disconnect(onStatus);
}

Bench::Sides measureTransferMemory()
{
    Sandbox::Sandbox sandbox;
    const ClusterID group = Sandbox::Sandbox::addGroup(500);
    ChatEngine::instance()->init();

    const QString path = sandbox.folder() + QStringLiteral("/lecture.bin");
    const QString copy = sandbox.folder() + QStringLiteral("/copy.bin");
    writeRandomFile(path, Bench::sized(512, 16) * MiB);

    // The peak is reset after the file is written, so that the writing does not count, and it is
    // read before the hashing below for the same reason.
    Bench::resetPeakResident();
    const double before = Bench::residentBytes();
    sendAndDownload(group, path, copy);
    const double growth = Bench::peakResidentBytes() - before;

    Bench::require(hashOf(copy) == hashOf(path), "the download has the same bytes");
    ChatEngine::release();
    // A fixed budget of 32 MiB with a bound of 1. Holding the 512 MiB file in memory whole would
    // give a ratio of about 16.
    return {growth, double(32 * MiB)};
}

const Bench::Target transferMemory("transfer_memory", 1, measureTransferMemory);

} // namespace
