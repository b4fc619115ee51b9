#pragma once

#include <QMetaType>

namespace IxoEngine {

/// The kind of an in-class message. Other values pass through unchanged.
enum class MessageType : quint16 {
    Text = 0,
    Image = 1,
    RecallTip = 100,
    /// Announces a hiding or a recovery.
    HideTip = 101,
};

enum class InClassSendStatus {
    /// Never meant for the server, as in a local classroom.
    None = -1,
    Sending = 0,
    Sent = 1,
    Failed = 2,
};

enum class InClassTranslateDisplay {
    Hidden = 0,
    Shown = 1,
};

enum class ChatMessageTranslateState {
    Translating = 1,
    Translated = 2,
    Failed = 3,
};

} // namespace IxoEngine

Q_DECLARE_METATYPE(IxoEngine::InClassSendStatus)
Q_DECLARE_METATYPE(IxoEngine::InClassTranslateDisplay)
Q_DECLARE_METATYPE(IxoEngine::ChatMessageTranslateState)
