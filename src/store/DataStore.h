#pragma once

#include "platform/common/AssistantEvaluateInfo.h"
#include "platform/common/UnknownMsgRecord.h"
#include "store/InClassCache.h"
#include "store/SessionStore.h"

#include <QVariant>
#include <QVector>

namespace IxoChatEngine {

/// The engine's store: the sessions, and the messages that change them. Messages live in the database only.
/// Any thread; it emits nothing.
///
/// Unless it says otherwise, an operation that returns a session returns it when its preview changed, and
/// null when not.
class DataStore : public SessionStore
{
public:
    using Messages = std::vector<ChatMsgPtr>;

    void completeInit();

    InClassCache &inClass() { return m_inClass; }

    /// Stores \a msg and applies it to its session, which is returned: null only for a hidden report without
    /// one. Sets \a isNewOrShown when the session was created or shown again, and \a isSaved, when given, to
    /// whether the database took the message: it is applied to its session either way.
    SessionPtr addChatMsg(const ChatMsgPtr &msg, bool &isNewOrShown, bool *isSaved = nullptr);
    /// These two leave the sessions alone. A message that the database refuses to store, here or in
    /// addChatMsg(), is logged once, beside the database's own word on why.
    bool saveChatMsg(const ChatMsgPtr &msg);
    void saveChatMsgs(const Messages &msgs);
    /// Returns the session when \a msg was its preview, even if no other message was left to replace it.
    SessionPtr deleteChatMsg(const ChatMsgPtr &msg);

    /// What a move makes of the stored message; false leaves the message where and as it is.
    using MoveChange = std::function<bool(ChatMsg &)>;
    /// Moves the message that \a msg is a copy of to the bottom of its chat, as the store holds it now (as
    /// \a msg when none is stored): runs \a change on it, then deletes it and stores it again in one write.
    /// The read, \a change and the write hold the lock of every message write, so that a write that lands
    /// meanwhile (an acknowledgement, a translation, a mark) is kept, and a process that dies meanwhile
    /// leaves the message where it was. A session that showed it shows it as moved. Returns the message as
    /// moved, or null when \a change refused. \a change must not call the store.
    ChatMsgPtr moveChatMsg(const ChatMsg &msg, const MoveChange &change);
    /// Applies a message that moveChatMsg() has stored to its session, as addChatMsg() does.
    SessionPtr applyMovedChatMsg(const ChatMsgPtr &moved, bool &isNewOrShown)
    {
        return applyToSession(moved, isNewOrShown);
    }
    bool clearAllChatMsg();

    /// Gives \a msg its server id and marks it sent.
    SessionPtr updateAckedChatMsg(const ChatMsgPtr &msg, quint64 msgID);
    /// Makes a fetched message the preview, if it is newer or the one that the session was missing.
    SessionPtr updateSessionLastMsg(const ChatMsgPtr &msg);
    void updateChatMsgSentStatus(const ChatMsgPtr &msg);
    /// The whole extra of \a msg, for a client that asks for it. A road of the engine's stores only the keys
    /// that it changes, by key or with changeStoredChatMsg().
    bool updateChatMsgExtra(const ChatMsgPtr &msg);
    bool updateChatMsgExtra(const ClusterID &id, quint64 localID, const QString &key, const QVariant &value);
    bool updateChatMsgContent(const ClusterID &id, quint64 localID, const QString &key,
                              const QVariant &value);

    /// What a recall, a hide or a show sets in a message besides its extra.
    enum class Mark {
        Undone,
        Shielded,
        Recovered
    };
    /// Makes \a change, a recall, hide or show, to \a msg and to the stored message that it is a copy of (by
    /// server id, else by local id), the stored one in one step under the lock of every write of a message: a
    /// copy may be older than what is stored, and a write that lands meanwhile is kept. Returns the session
    /// when the message is its preview, refreshed. \a change must not call the store.
    SessionPtr markChatMsg(const ChatMsgPtr &msg, Mark mark, const MessageChange &change);

    /// For a message that is known by its id. \a msg receives it as changed, or null when it is not stored.
    SessionPtr undoChatMsg(const ClusterID &id, quint64 msgID, ChatMsgPtr &msg);
    SessionPtr shieldingChatMsg(const ClusterID &id, quint64 msgID, quint64 operatorUid, uint time,
                                const QString &option, ChatMsgPtr &msg);
    SessionPtr shieldingSensitiveChatMsg(const ClusterID &id, quint64 msgID, quint64 operatorUid, uint time,
                                         const QString &option, ChatMsgPtr &msg);
    SessionPtr recoverChatMsg(const ClusterID &id, quint64 msgID, ChatMsgPtr &msg);
    /// Records the pin on the stored message, and makes \a tip the preview.
    SessionPtr messageToTopChatMsg(const ClusterID &id, quint64 msgID, uchar isTop, const QString &text,
                                   const ChatMsgPtr &tip);

    bool queryChatMsgs(const ClusterID &id, Messages &msgs, int limit, quint64 lastMsgID) const;
    bool queryChatMsgs(const ClusterID &id, Messages &msgs, quint64 srcMsgID, quint64 destMsgID) const;
    bool getChatMsgByLocalID(const ClusterID &id, quint64 localID, ChatMsgPtr &msg) const;
    bool getBizChatMsgByLocalID(const ClusterID &id, quint64 localID, ChatMsgPtr &msg) const;
    bool getChatMsgByMsgID(const ClusterID &id, quint64 msgID, ChatMsgPtr &msg) const;
    bool getChatMsgByNoticeContentID(const ClusterID &id, quint64 contentID, ChatMsgPtr &msg) const;
    bool getLastChatMsg(const ClusterID &id, ChatMsgPtr &msg) const;
    /// Fills \a stored with those of \a msgIDs that are stored.
    void getChatMsgsByMsgIDs(const ClusterID &id, const std::vector<quint64> &msgIDs,
                             std::vector<quint64> &stored) const;
    void queryMentions(const ClusterID &id, quint64 fromMsgID, std::vector<quint64> &mentions) const;

    void saveUnknownMsgs(const std::vector<UnknownMsgRecord> &records);
    void queryUnknownMsgs(std::vector<UnknownMsgRecord> &records, uint afterId, uint count) const;
    void removeUnknownMsgs(const std::vector<uint> &ids);

    void setAssistantEvaluateInfo(const AssistantEvaluateInfoPtr &info);
    void getAssistantEvaluateInfo(const ClusterID &id, QVector<AssistantEvaluateInfoPtr> &infos) const;

private:
    /// tryChangeSession() for a change of the preview, of which the common engine is told.
    SessionPtr tryChangePreview(const ClusterID &id, const Attempt &attempt);
    SessionPtr refreshPreview(const ChatMsgPtr &msg);
    /// Runs \a command on the session that shows \a msgID and on the stored message, which \a msg receives,
    /// and then \a write of the stored message.
    template <typename Command, typename Write>
    SessionPtr changeById(const ClusterID &id, quint64 msgID, ChatMsgPtr &msg, const Command &command,
                          const Write &write);

    InClassCache m_inClass;
};

} // namespace IxoChatEngine
