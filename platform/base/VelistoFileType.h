#pragma once

#include <QMetaType>

namespace IxoEngine {

/// Chooses the application's save folder for a download.
enum class VelistoFileType {
    Image = 0,
    Audio = 1,
    Video = 2,
    File = 3,
};

} // namespace IxoEngine

Q_DECLARE_METATYPE(IxoEngine::VelistoFileType)
