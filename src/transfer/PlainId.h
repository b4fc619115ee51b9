#pragma once

#include <QString>

namespace IxoChatEngine {

/// Whether an id or suffix, which a peer may have chosen, can be made part of a file name without leaving the
/// folder. The empty text can.
inline bool isPlainId(QStringView id)
{
    for (const QChar character : id) {
        if (character == u'/' || character == u'\\' || character == u':' || character.isNull())
            return false;
    }
    return id != QLatin1String(".") && id != QLatin1String("..");
}

} // namespace IxoChatEngine
