/*
 * Defines the log categories and turns server response codes into text for log lines. Both public
 * functions take the meaning from one switch, so a code reads the same in either form.
 */
#include "support/Logging.h"

#include "platform/serverproxy/Codes.h"

Q_LOGGING_CATEGORY(lcEngine, "ixo.chat.engine")
Q_LOGGING_CATEGORY(lcSessions, "ixo.chat.sessions")
Q_LOGGING_CATEGORY(lcStore, "ixo.chat.store")
Q_LOGGING_CATEGORY(lcMessaging, "ixo.chat.messaging")
Q_LOGGING_CATEGORY(lcMedia, "ixo.chat.media")
Q_LOGGING_CATEGORY(lcTransfer, "ixo.chat.transfer")
Q_LOGGING_CATEGORY(lcChatList, "ixo.chat.list")
Q_LOGGING_CATEGORY(lcInClass, "ixo.chat.inclass")
Q_LOGGING_CATEGORY(lcTeaching, "ixo.chat.teaching")

namespace IxoChatEngine {

bool unreadDiagnosticsEnabled()
{
    // The value is not read, so setting the variable to 0 turns the diagnostics on as well.
    return qEnvironmentVariableIsSet("IXO_IM_UNREAD_DIAGNOSTICS");
}

namespace {

QString meaningOf(quint32 code)
{
    switch (code) {
    case ResponseCode::Success:
        return QStringLiteral("success");
    case ResponseCode::ClusterMuted:
        return QStringLiteral("the cluster is muted");
    case ResponseCode::MemberMuted:
        return QStringLiteral("the sender is muted in the cluster");
    case ResponseCode::AccountBanned:
        return QStringLiteral("the account is banned");
    default:
        return QStringLiteral("a code the client doesn't know");
    }
}

} // namespace

QString responseMeaning(quint32 code)
{
    return QStringLiteral("(%1)").arg(meaningOf(code));
}

QString responseCodeText(quint32 code)
{
    // Code 26 starts as "26 (0x1a, ". The meaning is filled in last, so no later arg() can replace
    // a marker inside it.
    return QStringLiteral("%1 (0x%2, %3)").arg(code).arg(code, 0, 16).arg(meaningOf(code));
}

} // namespace IxoChatEngine
