/*
 * Turns server responses about group settings into notices to the group, and keeps the local read
 * state in step with the server's cursor. A successful mute change becomes a MuteNotice with JSON
 * content, and a new group notice becomes a text that mentions everybody. Read cursors go through
 * followReadCursor(), which stores them in the session; the inform handler goes on to clear the
 * unread count once the cursor has caught up with the session.
 */
#include "messaging/GroupSettings.h"

#include "IxoChatEngine/ChatEngine.h"
#include "messaging/MessagePublisher.h"
#include "messaging/ServerMessages.h"
#include "platform/base/IxoTime.h"
#include "platform/contacts/ClusterInfo.h"
#include "store/DataStore.h"
#include "support/Logging.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace IxoChatEngine {

namespace {

// The values are those of the response's operation field, which is cast to this type, so they
// can't be renumbered.
enum class SettingOperation : quint8 {
    Clear = 0,
    Set = 1,
    Assign = 2,
};

// Written as a number into the notice's "Type" field, so the values are part of the message
// format.
enum class MuteScope {
    Cluster = 0,
    Member = 1,
};

// Clear and Set decide by themselves; Assign reads the mute state from the settings value. The
// operation is cast from a raw number, so a value such as 3 matches no case and gives nullopt,
// which the caller logs.
std::optional<bool> isMuteAfter(SettingOperation operation, quint32 settings)
{
    switch (operation) {
    case SettingOperation::Clear:
        return false;
    case SettingOperation::Set:
        return true;
    case SettingOperation::Assign:
        return ClusterInfo::isMute(settings);
    }
    return std::nullopt;
}

// Rounds up, so that a mute with 61 seconds left is announced as 2 minutes and one with 20 seconds
// left as 1, not 0. An end of 0 means that there is no end time to count towards, and gives 0.
qint64 muteMinutesLeft(quint32 muteEnd)
{
    if (muteEnd == 0)
        return 0;
    const std::chrono::seconds left(IxoTime::getDateTime().secsTo(QDateTime::fromSecsSinceEpoch(muteEnd)));
    return std::chrono::ceil<std::chrono::minutes>(left).count();
}

// Adds the common fields to whatever the caller put into content. A mute of the whole cluster
// gives {"IsMute":true,"OperatorUID":"0","Type":0}.
QString muteContent(MuteScope scope, bool isMute, QJsonObject content = {})
{
    content.insert(QLatin1String("Type"), int(scope));
    content.insert(QLatin1String("OperatorUID"), QLatin1String("0"));
    content.insert(QLatin1String("IsMute"), isMute);
    return QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact));
}

} // namespace

GroupSettings::GroupSettings(ChatEngine &engine, DataStore &store, MessagePublisher &publisher)
    : m_engine(engine),
      m_store(store),
      m_publisher(publisher)
{
}

void GroupSettings::onSetGroupGlobalSetting(const SetGroupGlobalSetting::Response &response)
{
    // Compares the whole value, not one bit of it, so a change of other member settings announces
    // nothing.
    if (isFault(response) || response.GetGlobalMemberSettings() != ClusterInfo::MuteSetting)
        return;
    const std::optional<bool> isMute =
        isMuteAfter(SettingOperation(response.GetOperation()), response.GetGlobalMemberSettings());
    if (!isMute) {
        qCWarning(lcMessaging) << "unknow operation:" << response.GetOperation();
        return;
    }
    m_engine.sentNoAttachChatMsg(ChatMsgType::MuteNotice, clusterOf(response),
                                 muteContent(MuteScope::Cluster, *isMute));
}

void GroupSettings::onSetGroupMemberSilence(const SetGroupMemberSilence::Response &response)
{
    if (isFault(response))
        return;
    const auto &member = response.GetClusterMemberInfo();
    const QJsonObject details{{QStringLiteral("TargetUID"), QString::number(member.uid)},
                              {QStringLiteral("Duration"), muteMinutesLeft(member.muteEnd)}};
    m_engine.sentNoAttachChatMsg(
        ChatMsgType::MuteNotice, clusterOf(response),
        muteContent(MuteScope::Member, ClusterMemberInfo::isMute(member.settings), details));
}

void GroupSettings::onSetGroupNotice(const SetGroupNotice::Response &response)
{
    if (response.GetResponseCode() != ResponseCode::Success) {
        qCWarning(lcMessaging).nospace().noquote()
            << "response error: " << responseCodeText(response.GetResponseCode());
        return;
    }
    const auto &cluster = response.GetClusterInfo();
    // An emptied notice is not announced.
    if (cluster.notice.empty())
        return;
    const QString text =
        QStringLiteral("@%1\n%2").arg(qtTrId("ID_all"), QString::fromStdString(cluster.notice));
    m_engine.sentTextChatMsg(ClusterID(cluster.id, ClusterType(cluster.type)), text, {MentionAll});
}

void GroupSettings::onGetGroupATMsgIDList(const GetGroupATMsgIDList::Response &response)
{
    // The ids go straight to the listeners; nothing is stored here.
    Q_EMIT m_engine.responseMentions(clusterOf(response), response.GetMsgIDList());
}

void GroupSettings::onSetGroupMsgPersonalReadCursor(const SetGroupMsgPersonalReadCursor::Response &response)
{
    followReadCursor(response);
}

void GroupSettings::onGroupUserCfgChangedInform(const GroupUserCfgChangedInform &inform)
{
    const ClusterID id = clusterOf(inform);
    const SessionPtr session = m_store.findSession(id);
    // The order matters: followReadCursor() stores the cursor as a side effect, even when the
    // unread count then stays. With a session at message 120, a cursor of 118 is stored and the
    // count kept, while 120 goes on to clear it. A repeated cursor stops here.
    if (!session || !followReadCursor(inform) || inform.GetClusterUserConfig().readCursor < session->msgID())
        return;

    // The mention flag and the announcement depend on the session that the store returns; with
    // null, neither happens.
    if (const SessionPtr read = m_store.updateUnreadCount(id, 0)) {
        m_store.setIsMentionMe(id, false);
        m_publisher.announceUpdate(read);
    }
}

template <typename Message>
bool GroupSettings::followReadCursor(const Message &message)
{
    const quint64 cursor = message.GetClusterUserConfig().readCursor;
    const SessionPtr session = m_store.findSession(clusterOf(message));
    if (!session || session->svrIndex() == cursor)
        return false;
    m_store.updateSvrIndex(clusterOf(message), cursor);
    return true;
}

} // namespace IxoChatEngine
