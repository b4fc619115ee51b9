#pragma once

#include "platform/common/ChatMsg.h"
#include "support/Namespaces.h"

#include <QJsonArray>

struct SensitiveWarningChatMsgInform;

namespace IxoChatEngine {

class DataStore;
class SensitiveMarks;
class SpecificMessages;

/// What a stored warning says under ExtraKey::SensitiveInfo.
struct SensitiveInfo
{
    enum class Form {
        Missing,
        /// No JSON object: the warning is kept as it is.
        Unreadable,
        /// An object without its list of words.
        WithoutWords,
        Words,
    };

    Form form = Form::Missing;
    QJsonArray words;
};

SensitiveInfo readSensitiveInfo(const ChatMsg &warning);

/// Whether a fetched page keeps a warning that says \a info: not one without a record, nor, with a line in
/// the log, one whose record lacks its words.
bool keepsWarningInPage(const SensitiveInfo &info);

/// The level of a match that the user is warned of.
inline constexpr uint warnedLevel = 2;

/// Takes in the server's warnings of sensitive words in other members' messages. Engine thread.
class SensitiveWarnings
{
public:
    SensitiveWarnings(DataStore &store, SensitiveMarks &marks, SpecificMessages &fetch);

    /// Stores the warning's tip, and marks its message: now, or once it is stored.
    void onSensitiveWarningChatInGroup(const SensitiveWarningChatMsgInform &warning);

private:
    DataStore &m_store;
    SensitiveMarks &m_marks;
    SpecificMessages &m_fetch;
};

} // namespace IxoChatEngine
