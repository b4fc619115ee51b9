#pragma once

#include "platform/serverproxy/GroupChatMessages.h"

/// The bodies of history records, as the server writes them.
namespace Sandbox::Bodies {

QByteArray text(quint64 quoteMsgId, const std::string &json, const std::vector<quint64> &mentions,
                const std::string &pushContent);
/// Leaves \a data out for the types that carry none.
QByteArray attachment(quint64 quoteMsgId, quint16 type, const std::string &json, const QByteArray &data,
                      const std::string &pushContent);
QByteArray notice(quint64 quoteMsgId, quint16 type, quint64 contentId, const std::string &json,
                  const std::string &pushContent);
QByteArray event(quint16 type, quint64 operatorUid, const QByteArray &data);
QByteArray recall(quint64 targetMsgId);
/// Of the hide, show and pin commands.
QByteArray command(quint64 targetMsgId, quint8 operation, const std::string &option = {});
QByteArray hidden(quint64 operatorUid, quint32 time, quint32 innerCommand, const QByteArray &innerBody);
QByteArray warning(quint64 targetMsgId, const std::vector<SensitiveWarningChatMsgInform::WordInfo> &words);

} // namespace Sandbox::Bodies
