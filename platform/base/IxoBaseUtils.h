#pragma once

#include "platform/Export.h"
#include "platform/base/VelistoFileType.h"

#include <QString>

namespace IxoBaseUtils {

/// The per-server data folder: databases, media and cache files. Set it before any engine starts; the default
/// is the application's data location.
IXO_PLATFORM_EXPORT QString getServer2path();
IXO_PLATFORM_EXPORT void setServer2path(const QString &path);

/// The folder for downloads of one kind, created on demand below the save root. The default root is a folder
/// of the application in the user's download location.
IXO_PLATFORM_EXPORT QString getPerAppSaveFileDirectory(IxoEngine::VelistoFileType fileType);
IXO_PLATFORM_EXPORT void setSaveFileRoot(const QString &path);

/// A new unique text that is also a plain file name.
IXO_PLATFORM_EXPORT QString createUuid();

/// Joins two parts of an address with exactly one slash.
IXO_PLATFORM_EXPORT QString urlSplicing(const QString &base, const QString &path);

} // namespace IxoBaseUtils
