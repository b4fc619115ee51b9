#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcEngine)
Q_DECLARE_LOGGING_CATEGORY(lcSessions)
Q_DECLARE_LOGGING_CATEGORY(lcStore)
Q_DECLARE_LOGGING_CATEGORY(lcMessaging)
Q_DECLARE_LOGGING_CATEGORY(lcMedia)
Q_DECLARE_LOGGING_CATEGORY(lcTransfer)
Q_DECLARE_LOGGING_CATEGORY(lcChatList)
Q_DECLARE_LOGGING_CATEGORY(lcInClass)
Q_DECLARE_LOGGING_CATEGORY(lcTeaching)

namespace IxoChatEngine {

/// Whether the environment asks for the "[IM_UNREAD_DIAG]" log lines.
bool unreadDiagnosticsEnabled();

/// What a refusal code of the server means, in parentheses, for the line that logs the code.
QString responseMeaning(quint32 code);
/// A refusal code of the server as a log line gives it: in decimal, then in hexadecimal, as the codes are
/// defined, and what it means.
QString responseCodeText(quint32 code);

} // namespace IxoChatEngine
