#pragma once

#include "platform/common/ChatMsg.h"

namespace IxoEngine {

/// Marks a row of the chat list that is no conversation.
enum class FakeSessionType : qint8 {
    None = 0,
    UserGuidance = 1,
};

struct SessionFields
{
    ClusterID clusterID;
    quint64 msgID = 0;
    quint64 msgLocalID = 0;
    quint64 talkerUID = 0;
    quint64 svrIndex = 0;
    quint64 lastMsgID = 0;
    quint64 topMsgID = 0;
    QString msgContent;
    QString msgExtra;
    QString strTalker;
    ChatMsgType msgType = ChatMsgType::Unknown;
    quint32 msgTime = 0;
    quint32 unreadCount = 0;
    quint32 helpTime = 0;
    SentStatus msgSentStatus = SentStatus::Sent;
    FakeSessionType fsType = FakeSessionType::None;
    bool msgIsUndone = false;
    bool isMentionMe = false;
    bool isVisible = true;
    bool isTop = false;
    bool hasTask = false;
};

class Session;
using SessionPtr = std::shared_ptr<Session>;
using Sessions = std::vector<SessionPtr>;

/// One conversation of the session list, with a preview of its last message; safe to share between threads.
class IXO_PLATFORM_EXPORT Session : public Guarded<SessionFields>
{
public:
    using Fields = SessionFields;

    Session() : Guarded(Fields()) {}
    explicit Session(const ClusterID &id) : Guarded(Fields{.clusterID = id}) {}
    explicit Session(Fields fields) : Guarded(std::move(fields)) {}
    static SessionPtr fromChatMsg(const ChatMsgPtr &msg);

    ClusterID clusterID() const { return get(&Fields::clusterID); }
    void setClusterID(const ClusterID &value) { set(&Fields::clusterID, value); }
    bool isVisible() const { return get(&Fields::isVisible); }
    void setIsVisible(bool value) { set(&Fields::isVisible, value); }

    quint64 msgID() const { return get(&Fields::msgID); }
    void setMsgID(quint64 value) { set(&Fields::msgID, value); }
    quint64 msgLocalID() const { return get(&Fields::msgLocalID); }
    void setMsgLocalID(quint64 value) { set(&Fields::msgLocalID, value); }
    /// Unknown while the previewed message itself is missing.
    ChatMsgType msgType() const { return get(&Fields::msgType); }
    void setMsgType(ChatMsgType value) { set(&Fields::msgType, value); }
    quint32 msgTime() const { return get(&Fields::msgTime); }
    void setMsgTime(quint32 value) { set(&Fields::msgTime, value); }
    QString msgContent() const { return get(&Fields::msgContent); }
    void setMsgContent(const QString &value) { set(&Fields::msgContent, value); }
    QString msgExtra() const { return get(&Fields::msgExtra); }
    void setMsgExtra(const QString &value) { set(&Fields::msgExtra, value); }
    SentStatus msgSentStatus() const { return get(&Fields::msgSentStatus); }
    void setMsgSentStatus(SentStatus value) { set(&Fields::msgSentStatus, value); }
    bool msgIsUndone() const { return get(&Fields::msgIsUndone); }
    void setMsgIsUndone(bool value) { set(&Fields::msgIsUndone, value); }
    quint64 talkerUID() const { return get(&Fields::talkerUID); }
    void setTalkerUID(quint64 value) { set(&Fields::talkerUID, value); }
    QString strTalker() const { return get(&Fields::strTalker); }
    void setStrTalker(const QString &value) { set(&Fields::strTalker, value); }

    quint32 unreadCount() const { return get(&Fields::unreadCount); }
    void setUnreadCount(quint32 value) { set(&Fields::unreadCount, value); }
    bool isMentionMe() const { return get(&Fields::isMentionMe); }
    void setIsMentionMe(bool value) { set(&Fields::isMentionMe, value); }
    /// The read cursor: the id of the last message read.
    quint64 svrIndex() const { return get(&Fields::svrIndex); }
    void setSvrIndex(quint64 value) { set(&Fields::svrIndex, value); }
    /// The highest message id known.
    quint64 lastMsgID() const { return get(&Fields::lastMsgID); }
    void setLastMsgID(quint64 value) { set(&Fields::lastMsgID, value); }
    /// The id of the first unread message.
    quint64 topMsgID() const { return get(&Fields::topMsgID); }
    void setTopMsgID(quint64 value) { set(&Fields::topMsgID, value); }

    // The chat list's sort keys, which are not stored.
    FakeSessionType fsType() const { return get(&Fields::fsType); }
    void setFsType(FakeSessionType value) { set(&Fields::fsType, value); }
    bool isTop() const { return get(&Fields::isTop); }
    void setIsTop(bool value) { set(&Fields::isTop, value); }
    quint32 helpTime() const { return get(&Fields::helpTime); }
    void setHelpTime(quint32 value) { set(&Fields::helpTime, value); }
    bool hasTask() const { return get(&Fields::hasTask); }
    void setHasTask(bool value) { set(&Fields::hasTask, value); }

    /// Sets the preview and raises lastMsgID(); the counts stay. So does msgID(), if the message has no id
    /// yet.
    void updateFromChatMsg(const ChatMsgPtr &msg);
    /// Empties the preview and leaves nothing unread; the cursors stay.
    void clear();

    /// Whether the previewed message is hidden. The next four act on the preview as ChatMsg's do on a
    /// message.
    bool msgIsShielded() const;
    void shielding(quint64 operatorUid, quint32 time, const QString &option);
    void shieldingSensitive(quint64 operatorUid, quint32 time, const QString &option);
    void recover();
    void messageToTop(quint64 msgID, quint8 operation, const QString &option);
};

} // namespace IxoEngine
