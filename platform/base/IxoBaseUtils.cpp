/*
 * Resolves the folders that the application writes to, and builds unique names and addresses. Both
 * configurable paths are process-wide and locked, and an empty one means the standard location, so
 * setting an empty path brings the default back.
 */
#include "platform/base/IxoBaseUtils.h"

#include "platform/base/Locked.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QUuid>

using IxoEngine::VelistoFileType;

namespace IxoBaseUtils {
namespace {

struct Folders
{
    IxoBase::Locked<QString> data;
    IxoBase::Locked<QString> saveRoot;
};

/// Never destroyed: managers save their files while the process exits.
Folders &folders()
{
    static auto *const set = new Folders;
    return *set;
}

QString saveFolderName(VelistoFileType fileType)
{
    switch (fileType) {
    case VelistoFileType::Image:
        return QStringLiteral("Images");
    case VelistoFileType::Audio:
        return QStringLiteral("Audio");
    case VelistoFileType::Video:
        return QStringLiteral("Videos");
    case VelistoFileType::File:
        break;
    }
    // Also reached by a value outside the enumeration, such as one cast from a number.
    return QStringLiteral("Files");
}

} // namespace

QString getServer2path()
{
    const QString path = folders().data.get();
    return path.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) : path;
}

void setServer2path(const QString &path)
{
    folders().data.set(path);
}

QString getPerAppSaveFileDirectory(VelistoFileType fileType)
{
    QString root = folders().saveRoot.get();
    if (root.isEmpty()) {
        root = QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
                   .filePath(QCoreApplication::applicationName());
    }
    QString folder = QDir(root).filePath(saveFolderName(fileType));
    // Creates missing parents too, and leaves an existing folder as it is.
    QDir().mkpath(folder);
    return folder;
}

void setSaveFileRoot(const QString &path)
{
    folders().saveRoot.set(path);
}

QString createUuid()
{
    // Id128 leaves out braces and hyphens, which gives 32 hexadecimal digits.
    return QUuid::createUuid().toString(QUuid::Id128);
}

QString urlSplicing(const QString &base, const QString &path)
{
    // With one part empty no slash is added: "" and "a" give "a".
    if (base.isEmpty() || path.isEmpty())
        return base + path;

    constexpr QChar slash = u'/';
    // "x/" and "/y" give "x/y", and so do "x" and "y".
    return (base.endsWith(slash) ? base : base + slash) + path.mid(path.startsWith(slash) ? 1 : 0);
}

} // namespace IxoBaseUtils
