#pragma once

#include "platform/common/ChatMsg.h"
#include "platform/common/Session.h"
#include "support/Namespaces.h"

#include <QJsonArray>

struct SensitiveWarningChatMsgInform;

namespace IxoEngine {
class ChatEngine;
}

namespace IxoChatEngine {

class DataStore;
class MessagePublisher;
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

/// Marks other members' messages that the server found sensitive, and tells the user. Engine thread.
class SensitiveWarnings
{
public:
    SensitiveWarnings(ChatEngine &engine, DataStore &store, MessagePublisher &publisher,
                      SpecificMessages &fetch);

    void onSensitiveWarningChatInGroup(const SensitiveWarningChatMsgInform &warning);
    /// Marks \a target and has the view put the fraud warning beside it.
    void markSensitive(const ChatMsgPtr &target);

private:
    void mark(const ChatMsgPtr &target);
    void applyWarning(const ChatMsgPtr &target, const SessionPtr &session, uint matchType);

    ChatEngine &m_engine;
    DataStore &m_store;
    MessagePublisher &m_publisher;
    SpecificMessages &m_fetch;
};

} // namespace IxoChatEngine
