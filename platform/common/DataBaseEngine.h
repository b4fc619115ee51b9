#pragma once

#include "platform/common/AssistantEvaluateInfo.h"
#include "platform/common/Session.h"
#include "platform/common/UnknownMsgRecord.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <mutex>

namespace IxoEngine {

/// The message database: one SQLite file for each user below the per-server folder. It follows the signed-in
/// user and the folder by itself.
///
/// Local ids are unique within one process only, and a save replaces a row by its local id, so a file is
/// claimed for this process, through a lock file beside it, when it is opened for the user signed in at that
/// moment: until the process ends, or until another user or folder makes the database follow. A killed
/// process's claim is taken over. Held by another live process, or out of reach, the file is not opened: one
/// warning names it and the holder or the reason, and every call for it answers as failed, silently, until
/// loadSessions() finds it free.
///
/// Any thread may call. Each write is one transaction, which survives the death of the process once the call
/// has returned. Any other failure is logged each time and answered with false. Reads return fresh objects;
/// lists come oldest first.
class IXO_PLATFORM_EXPORT DataBaseEngine
{
public:
    static DataBaseEngine *instance();

    /// Once after start-up: moves what the last run left in the write-ahead log into the file.
    void completeInit();

    /// For the tests and the sandbox: lets go of the file and its claim, and forgets a refusal, until the
    /// next call. Opening it again fails the messages that were still being sent.
    void close();
    /// For the tests: the file of the user signed in now.
    static QString filePath();
    /// For the tests: runs one SQL statement through this database's own connection, under its lock, and
    /// returns its rows as text; nothing when it fails (logged). Another copy of SQLite in this process would
    /// not see this one's locks.
    std::vector<QStringList> runStatement(const QString &sql);

    /// Inserts, or replaces by server id, else by local id. A second copy of a stored message takes over the
    /// stored one's local id, extras, recall and local deletion, in the caller's object too.
    bool saveChatMsgs(const std::vector<ChatMsgPtr> &msgs);
    /// Unless \a erase, only marks the row: lists skip it, but the getters by id still find it.
    void deleteChatMsg(const ChatMsgPtr &msg, bool erase);
    bool deleteAllChatMsgs();

    /// Both ends are included. A message without a server id stands where it was written.
    bool queryChatMsgs(const ClusterID &id, std::vector<ChatMsgPtr> &msgs, quint64 srcMsgID,
                       quint64 destMsgID);
    /// The last \a limit messages up to \a lastMsgID, which is 0 for the newest.
    bool queryChatMsgs(const ClusterID &id, std::vector<ChatMsgPtr> &msgs, int limit, quint64 lastMsgID);
    bool getChatMsgByLocalID(const ClusterID &id, quint64 localID, ChatMsgPtr &msg);
    /// By the sequence that the message was sent with, which is its local id.
    bool getBizChatMsgByLocalID(const ClusterID &id, quint64 localID, ChatMsgPtr &msg);
    bool getChatMsgByMsgID(const ClusterID &id, quint64 msgID, ChatMsgPtr &msg);
    bool getChatMsgByNoticeContentID(const ClusterID &id, quint64 contentID, ChatMsgPtr &msg);
    /// The newest message that is neither deleted nor ignored.
    bool getLastChatMsg(const ClusterID &id, ChatMsgPtr &msg);
    /// Which of \a msgIDs are stored.
    void getChatMsgsByMsgIDs(const ClusterID &id, const std::vector<quint64> &msgIDs,
                             std::vector<quint64> &stored);
    /// How many messages after \a fromID, up to \a toID, count as unread.
    uint countChatMsgsBetween(const ClusterID &id, quint64 fromID, quint64 toID);
    void queryMentions(const ClusterID &id, quint64 fromID, std::vector<quint64> &msgIDs);

    /// Also for the session's preview, if that is this message.
    void updateChatMsgSentStatus(const ChatMsgPtr &msg);
    /// Leaves one row, even if the history has brought the message already.
    void updateAckedChatMsg(const ChatMsgPtr &msg);
    bool updateChatMsgExtra(const ChatMsgPtr &msg);
    bool updateChatMsgExtra(const ClusterID &id, quint64 localID, const QString &key, const QVariant &value);
    /// Stores the messages' contents, extras and sent statuses, as they are when the write begins, the status
    /// also for a session whose preview a message is: a row is never left with only some of them.
    void updateChatMsgs(const std::vector<ChatMsgPtr> &msgs);
    bool updateChatMsgContent(const ClusterID &id, quint64 localID, const QString &key,
                              const QVariant &value);
    void updateUndoneChatMsg(const ChatMsgPtr &msg);
    /// Stores that the message is hidden or pinned.
    void updateShieldedChatMsg(const ChatMsgPtr &msg);
    void updateRecoveredChatMsg(const ChatMsgPtr &msg);

    bool saveSessions(const Sessions &sessions);
    void saveSession(const SessionPtr &session);
    /// Makes \a msg the preview of its stored session.
    void updateSessionLastMsg(const ChatMsgPtr &msg);
    /// Opening a conversation shows its session. After an explicit hide or show the caller has saved the
    /// session; a hidden one is left with nothing unread.
    void updateSessionVisible(const ClusterID &id, bool byOpening);
    void deleteSession(const ClusterID &id);
    /// Appends the stored sessions. Tries a file that was refused again; the same refusal is not told twice.
    void loadSessions(Sessions &sessions, bool includeHidden);

    void queryUnknownMsgs(std::vector<UnknownMsgRecord> &records, uint afterId, uint count);
    /// A message has at most one record for each source.
    void saveUnknownMsgs(const std::vector<UnknownMsgRecord> &records);
    void removeUnknownMsgs(const std::vector<uint> &ids);

    void setAssistantEvaluateInfo(const AssistantEvaluateInfoPtr &info);
    void getAssistantEvaluateInfo(const ClusterID &id, QVector<AssistantEvaluateInfoPtr> &infos);

private:
    struct Tables;

    DataBaseEngine();
    ~DataBaseEngine();

    /// Opens and claims the tables of the user signed in now, unless they are open. False when they can't be,
    /// which is said once for each file and reason. A file refused already is tried again only if
    /// \a isRetried.
    bool openTables(bool isRetried);
    template <typename Step>
    bool access(Step step, bool isRetried = false);
    template <typename Step>
    bool write(Step step);
    template <typename Find>
    bool findChatMsg(ChatMsgPtr &msg, Find find);
    template <typename Change>
    bool changeChatMsg(const ChatMsgFields &key, Change change);

    std::mutex m_mutex;
    std::unique_ptr<Tables> m_tables;
    /// The file that could not be opened last, which stays shut until the database follows another one or
    /// loadSessions() tries it again, and why.
    QString m_refusedFile;
    QString m_refusal;
};

} // namespace IxoEngine
