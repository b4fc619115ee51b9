#pragma once

#include <QMetaType>

namespace IxoEngine {

enum class ChatMsgType : qint32 {
    /// Not known yet, or not known to this version. 0xFFFFFFFF as an unsigned number.
    Unknown = -1,
    Text = 0,
    Image = 1,
    TempClassroom = 2,
    UserCard = 3,
    Voice = 4,
    File = 6,
    /// A cluster event, or the local tip that a cluster is no longer valid.
    Event = 7,
    Sticker = 8,
    Homework = 9,
    FreeMeeting = 10,
    MuteNotice = 11,
    Meeting = 12,
    ClassCard = 13,
    Exam = 14,
    TestPaper = 16,
    MicroLesson = 19,
    MicroLessonInvite = 20,
    Notice = 21,
    RichText = 22,
    LinkCard = 23,
    BoardCard = 24,
    LmsCard = 25,
    AccountBan = 26,
    /// An after-class evaluation, shown to students only.
    LessonReport = 27,
    /// A report shown to its sender only.
    OwnReport = 28,

    RecallTip = 100,
    /// A recalled message whose own type was never known.
    Recalled = 101,
    AppendixModified = 102,
    HideShowTip = 104,
    SensitiveHideShowTip = 106,
    /// A sensitive-content warning from the history.
    SensitiveWarning = 107,
    /// A sensitive-content warning that arrived online.
    SensitiveWarningTip = 108,
    PinTip = 109,
    HiddenLessonReport = 110,
    HiddenOwnReport = 111,

    Questionnaire = 201,
};

enum class SentStatus : quint8 {
    Sending = 0,
    /// Acknowledged or received.
    Sent = 1,
    Failed = 2,
};

enum class TranslateState {
    Translating = 1,
    Translated = 2,
    Failed = 3,
};

/// What a message of type Event reports. Other values pass through unchanged.
enum class ClusterEventType : quint16 {
    StatusChanged = 1,
    InfoChanged = 2,
    SettingsChanged = 3,
    MembersAdded = 4,
    MembersRemoved = 5,
};

/// True for what is stored but never shown: hidden reports and the traces of commands.
constexpr bool isIgnoredType(ChatMsgType type)
{
    switch (type) {
    case ChatMsgType::RecallTip:
    case ChatMsgType::AppendixModified:
    case ChatMsgType::HideShowTip:
    case ChatMsgType::SensitiveHideShowTip:
    case ChatMsgType::SensitiveWarning:
    case ChatMsgType::SensitiveWarningTip:
    case ChatMsgType::HiddenLessonReport:
    case ChatMsgType::HiddenOwnReport:
        return true;
    default:
        return false;
    }
}

} // namespace IxoEngine

Q_DECLARE_METATYPE(IxoEngine::ChatMsgType)
Q_DECLARE_METATYPE(IxoEngine::TranslateState)
