#pragma once

#include <QString>

#include <functional>

namespace IxoChatEngine {

/// The part of a peer's \a fileName that can name a file in a folder of the user's choice: what follows the
/// last "/" or "\", with NUL and ":" replaced. The decimal \a shareId when nothing usable is left.
QString safeFileName(const QString &fileName, quint64 shareId);

/// \a fileName in \a folder, joined with the native separator.
QString pathInFolder(const QString &folder, const QString &fileName);

/// \a path, or when \a isTaken(path) the first free "dir/base(n).suffix". The base ends at the first dot.
QString makeUniqueFilePath(const QString &path, const std::function<bool(const QString &)> &isTaken);

/// Seconds from a text of colon-separated fields: hours, minutes, then seconds, whose fraction is cut off. A
/// field that is not a plain non-negative number (digits, a point only in the seconds, whitespace only around
/// them) counts 0; a length beyond 32 bits is unreadable, and 0.
quint32 durationSeconds(const QString &duration);

} // namespace IxoChatEngine
