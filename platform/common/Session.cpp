#include "platform/common/Session.h"

#include "platform/common/JsonText.h"
#include "platform/common/MessageMarks.h"

namespace IxoEngine {
namespace {

void showInPreview(SessionFields &session, const ChatMsgFields &msg)
{
    session.msgLocalID = msg.localID;
    session.msgType = msg.type;
    session.msgTime = msg.time;
    session.msgContent = msg.content;
    session.msgExtra = msg.extra;
    session.msgSentStatus = msg.sentStatus;
    session.msgIsUndone = msg.isUndone;
    session.talkerUID = msg.talkerUID;
    session.strTalker = msg.strTalker;
}

} // namespace

SessionPtr Session::fromChatMsg(const ChatMsgPtr &msg)
{
    auto session = std::make_shared<Session>(msg->clusterID());
    session->updateFromChatMsg(msg);
    return session;
}

void Session::updateFromChatMsg(const ChatMsgPtr &msg)
{
    change([shown = msg->fields()](Fields &own) {
        showInPreview(own, shown);
        if (shown.msgID != 0)
            own.msgID = shown.msgID;
        own.lastMsgID = std::max(own.lastMsgID, shown.msgID);
    });
}

void Session::clear()
{
    change([](Fields &own) {
        showInPreview(own, {.sentStatus = SentStatus::Sent});
        own.msgID = 0;
        own.topMsgID = 0;
        own.unreadCount = 0;
        own.isMentionMe = false;
    });
}

bool Session::msgIsShielded() const
{
    return JsonText::value(msgExtra(), ExtraKey::ShieldInfo).isValid();
}

void Session::shielding(quint64 operatorUid, quint32 time, const QString &option)
{
    change([&](Fields &own) {
        own.msgExtra = MessageMarks::withShield(own.msgExtra, operatorUid, time, option, false);
    });
}

void Session::shieldingSensitive(quint64 operatorUid, quint32 time, const QString &option)
{
    change([&](Fields &own) {
        own.msgExtra = MessageMarks::withShield(own.msgExtra, operatorUid, time, option, true);
    });
}

void Session::recover()
{
    change([](Fields &own) { own.msgExtra = MessageMarks::withoutShield(own.msgExtra); });
}

void Session::messageToTop(quint64 msgID, quint8 operation, const QString &option)
{
    change(
        [&](Fields &own) { own.msgExtra = MessageMarks::withPin(own.msgExtra, msgID, operation, option); });
}

} // namespace IxoEngine
