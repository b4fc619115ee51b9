#pragma once

#include "platform/serverproxy/MessageProcessor.h"

#include <QByteArray>

namespace SystemMessage {

enum class MessageType {
    None = 0,
    Homework = 4,
    Exam = 8,
    StudyActivity = 13,
    SchoolInfoChanged = 15,
};

/// A notice that the server pushes outside any conversation.
struct Inform : MessageProcessor
{
    static constexpr quint32 messageCode = MessageCode::SystemInform;

    MessageType getType() const { return type; }
    const QByteArray &GetAppendixData() const { return appendix; }

    MessageType type = MessageType::None;
    QByteArray appendix;
};

} // namespace SystemMessage
