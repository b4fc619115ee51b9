#pragma once

#include "platform/Export.h"
#include "platform/common/ChatMsgType.h"
#include "platform/common/ClusterID.h"
#include "platform/common/Guarded.h"
#include "platform/common/MessageKeys.h"

#include <QVariant>

#include <memory>
#include <tuple>
#include <vector>

class QDataStream;

namespace IxoEngine {

/// The mention of every member of a cluster.
inline constexpr quint64 MentionAll = 0;

struct ChatMsgFields
{
    ClusterID clusterID;
    quint64 localID = 0;
    quint64 msgID = 0;
    quint64 quoteMsgID = 0;
    quint64 talkerUID = 0;
    QString strTalker;
    QString content;
    QString extra;
    QString pushContent;
    /// Holds MentionAll for a mention of everybody.
    std::vector<quint64> mentions;
    quint32 time = 0;
    ChatMsgType type = ChatMsgType::Unknown;
    SentStatus sentStatus = SentStatus::Sending;
    bool isMentionMe = false;
    bool isUndone = false;
    /// Deleted on this client.
    bool isRemoved = false;
    /// Hidden from everybody by a moderator.
    bool isShielded = false;
    bool isWeakUnread = false;
    bool isWeakDisplay = false;
    bool isMessageTop = false;
};

/// One chat message; safe to share between threads.
///
/// The content is what the members see: plain text for a text message, a JSON object for the other types. The
/// extra is a JSON object of local notes. The server JSON wraps the content and the talker's name, and never
/// carries the extra.
class IXO_PLATFORM_EXPORT ChatMsg : public Guarded<ChatMsgFields>
{
public:
    using Fields = ChatMsgFields;
    using SentStatus = IxoEngine::SentStatus;
    /// A matched word's id, level and type.
    using SensitiveWord = std::tuple<uint, uint, uint>;

    enum class TranslateDisplayStatus {
        Source = 0,
        Translation = 1,
    };

    /// A message of unknown type with a new local id.
    ChatMsg();
    explicit ChatMsg(Fields fields) : Guarded(std::move(fields)) {}

    ClusterID clusterID() const { return get(&Fields::clusterID); }
    void setClusterID(const ClusterID &value) { set(&Fields::clusterID, value); }
    /// Unique across threads, clusters and restarts.
    quint64 localID() const { return get(&Fields::localID); }
    /// The server's id; 0 until the message is acknowledged.
    quint64 msgID() const { return get(&Fields::msgID); }
    void setMsgID(quint64 value) { set(&Fields::msgID, value); }
    quint64 quoteMsgID() const { return get(&Fields::quoteMsgID); }
    void setQuoteMsgID(quint64 value) { set(&Fields::quoteMsgID, value); }
    ChatMsgType type() const { return get(&Fields::type); }
    void setType(ChatMsgType value) { set(&Fields::type, value); }
    SentStatus sentStatus() const { return get(&Fields::sentStatus); }
    void setSentStatus(SentStatus value) { set(&Fields::sentStatus, value); }
    /// Seconds since the epoch.
    quint32 time() const { return get(&Fields::time); }
    void setTime(quint32 value) { set(&Fields::time, value); }
    quint64 talkerUID() const { return get(&Fields::talkerUID); }
    void setTalkerUID(quint64 value) { set(&Fields::talkerUID, value); }
    QString strTalker() const { return get(&Fields::strTalker); }
    void setStrTalker(const QString &value) { set(&Fields::strTalker, value); }

    QString content() const { return get(&Fields::content); }
    void setContent(const QString &value) { set(&Fields::content, value); }
    QString extra() const { return get(&Fields::extra); }
    void setExtra(const QString &value) { set(&Fields::extra, value); }
    QString pushContent() const { return get(&Fields::pushContent); }
    void setPushContent(const QString &value) { set(&Fields::pushContent, value); }

    QVariant decodeFromContent(const QString &key, const QVariant &fallback = {}) const;
    void encodeToContent(const QString &key, const QVariant &value);
    QVariant decodeFromExtra(const QString &key, const QVariant &fallback = {}) const;
    void encodeToExtra(const QString &key, const QVariant &value);

    QString toSvrJsonString() const;
    /// Takes the content and the talker's name. A text without the wrapping is the content itself.
    void fromSvrJsonString(const QString &json);
    /// The short text of a push notification.
    QString makePushContent() const;

    /// User ids; 0 stands for everybody.
    std::vector<quint64> mentions() const { return get(&Fields::mentions); }
    void setMentions(const std::vector<quint64> &value) { set(&Fields::mentions, value); }
    bool isMentionMe() const { return get(&Fields::isMentionMe); }
    void setIsMentionMe(bool value) { set(&Fields::isMentionMe, value); }
    /// Reads a 32-bit count and that many user ids. A damaged list changes nothing.
    void deserializeMentions(QDataStream &stream);

    /// Recalled by its sender.
    bool isUndone() const { return get(&Fields::isUndone); }
    void setIsUndone(bool value) { set(&Fields::isUndone, value); }
    /// Deleted here, or hidden.
    bool isDeleted() const;
    void setIsDeleted(bool value) { set(&Fields::isRemoved, value); }
    bool isIgnore() const { return isIgnoredType(type()); }
    /// Does not count as unread.
    bool isWeakUnread() const { return get(&Fields::isWeakUnread); }
    void setWeakUnread() { set(&Fields::isWeakUnread, true); }
    /// Shown without becoming the session's preview.
    bool isWeakDisplay() const { return get(&Fields::isWeakDisplay); }
    void setWeakDisplay() { set(&Fields::isWeakDisplay, true); }

    /// Hides the message and notes who did so under ExtraKey::ShieldInfo.
    void shielding(quint64 operatorUid, quint32 time, const QString &option);
    void shieldingSensitive(quint64 operatorUid, quint32 time, const QString &option);
    void recover();
    /// Makes this message a warning about \a words.
    void shieldSensitiveMsg(const std::vector<SensitiveWord> &words);

    bool isMessageTop() const { return get(&Fields::isMessageTop); }
    void setMessageTop(bool value) { set(&Fields::isMessageTop, value); }
    /// Notes under ExtraKey::PinInfo that \a msgID was pinned (operation 1) or unpinned.
    void messageToTop(quint64 msgID, quint8 operation, const QString &option);

    /// Kept in the extra, and so stored with it.
    QString translated() const { return decodeFromExtra(ExtraKey::Translated).toString(); }
    void setTranslated(const QString &text) { encodeToExtra(ExtraKey::Translated, text); }

    /// False for a type that this version cannot show.
    static bool isValidType(ChatMsgType type);
    static QString lmsBizTypeToString(int bizType);
    /// The content of a cluster event; \a uids receives the members that it names. The data of a member event
    /// is a 32-bit count and that many user ids, that of a status change the 32-bit status.
    static QString deserializeEventData(quint16 eventType, quint64 operatorUid, quint32 length, char *data,
                                        std::vector<quint64> &uids);

private:
    void shield(quint64 operatorUid, quint32 time, const QString &option, bool isSensitive);
};

using ChatMsgPtr = std::shared_ptr<ChatMsg>;

} // namespace IxoEngine

Q_DECLARE_METATYPE(IxoEngine::ChatMsg::TranslateDisplayStatus)
