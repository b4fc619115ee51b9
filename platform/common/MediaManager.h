#pragma once

#include "platform/Export.h"

#include <QString>

/// Keeps the recordings of voice messages, in the signed-in user's voice folder.
class IXO_PLATFORM_EXPORT MediaManager
{
public:
    static MediaManager &instance();

    /// A failure, or an \a id that is no plain file name, is logged. Empty data never replaces a recording.
    void saveChatVoice(const QString &id, const QByteArray &data);

private:
    MediaManager() = default;
};
