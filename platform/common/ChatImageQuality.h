/*
 * Names two image qualities and lets a QVariant carry them.
 */
#pragma once

#include <QMetaType>

namespace IxoEngine {

enum class ChatImageQuality {
    Low = 0,
    High = 1
};

} // namespace IxoEngine

Q_DECLARE_METATYPE(IxoEngine::ChatImageQuality)
