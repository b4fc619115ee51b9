#pragma once

#include <QMetaType>

/// What a file task is, or how it stands. Each kind owns seven bits of a message's transfer state, so the
/// state remembers the last status of every kind.
enum class FileTransferStatus : int {
    None = 0,

    Upload = 0x1,
    UploadInProgress = 0x2,
    UploadFailed = 0x4,
    UploadCancelled = 0x8,
    UploadComplete = 0x10,

    Download = 0x80,
    DownloadInProgress = 0x100,
    DownloadFailed = 0x200,
    DownloadCancelled = 0x400,
    DownloadComplete = 0x800,

    Share = 0x4000,
    ShareInProgress = 0x8000,
    ShareFailed = 0x10000,
    ShareCancelled = 0x20000,
    ShareComplete = 0x40000,

    Save = 0x200000,
    SaveInProgress = 0x400000,
    SaveFailed = 0x800000,
    SaveCancelled = 0x1000000,
    SaveComplete = 0x2000000,
};

Q_DECLARE_METATYPE(FileTransferStatus)

namespace FileTransferStatusOp {

inline constexpr FileTransferStatus kinds[] = {FileTransferStatus::Upload, FileTransferStatus::Download,
                                               FileTransferStatus::Share, FileTransferStatus::Save};

constexpr int bitsOfKind(FileTransferStatus kind)
{
    return int(kind) * 0x7F;
}

/// The kind of \a status: Upload, Download, Share or Save.
constexpr FileTransferStatus transferType(FileTransferStatus status)
{
    for (const FileTransferStatus kind : kinds) {
        if (int(status) & bitsOfKind(kind))
            return kind;
    }
    return FileTransferStatus::None;
}

/// \a state without anything of \a status's kind.
constexpr int clearTransferStatus(int state, FileTransferStatus status)
{
    return state & ~bitsOfKind(transferType(status));
}

/// \a state with \a status in place of what it held of that kind.
constexpr int mergeTransferStatus(int state, FileTransferStatus status)
{
    return clearTransferStatus(state, status) | int(status);
}

constexpr bool hasStatus(int state, FileTransferStatus status)
{
    return (state & int(status)) == int(status);
}

constexpr FileTransferStatus inProgress(FileTransferStatus kind)
{
    return FileTransferStatus(int(kind) * int(FileTransferStatus::UploadInProgress));
}

constexpr FileTransferStatus failed(FileTransferStatus kind)
{
    return FileTransferStatus(int(kind) * int(FileTransferStatus::UploadFailed));
}

constexpr FileTransferStatus cancelled(FileTransferStatus kind)
{
    return FileTransferStatus(int(kind) * int(FileTransferStatus::UploadCancelled));
}

constexpr FileTransferStatus complete(FileTransferStatus kind)
{
    return FileTransferStatus(int(kind) * int(FileTransferStatus::UploadComplete));
}

} // namespace FileTransferStatusOp
