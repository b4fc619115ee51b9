#include "platform/common/DataBaseEngine.h"

#include "platform/Logging.h"
#include "platform/base/IxoBaseUtils.h"
#include "platform/common/JsonText.h"
#include "platform/common/MessageMarks.h"
#include "platform/common/database/EvaluationTable.h"
#include "platform/common/database/MessageTable.h"
#include "platform/common/database/ProcessClaim.h"
#include "platform/common/database/SessionTable.h"
#include "platform/common/database/UnknownMsgTable.h"
#include "platform/core/CoreEngine.h"

#include <limits>
#include <optional>

namespace IxoEngine {
namespace {

/// Whose database is meant.
struct DatabaseOwner
{
    QString folder = IxoBaseUtils::getServer2path();
    quint64 uid = CoreEngine::instance()->getCurrentUid();

    bool operator==(const DatabaseOwner &) const = default;
    QString path() const { return QStringLiteral("%1/history/Chat%2.db").arg(folder, QString::number(uid)); }
};

} // namespace

struct DataBaseEngine::Tables
{
    explicit Tables(const DatabaseOwner &opener)
        : owner(opener),
          claim(opener.path() + QStringLiteral(".lock")),
          connection(opener.path())
    {
    }

    const DatabaseOwner owner;
    /// Before the file is opened, and until it is closed.
    const Database::ProcessClaim claim;
    Database::Connection connection;
    Database::MessageTable messages{connection};
    Database::SessionTable sessions{connection};
    Database::UnknownMsgTable unknownMsgs{connection};
    Database::EvaluationTable evaluations{connection};
};

DataBaseEngine::DataBaseEngine() = default;
DataBaseEngine::~DataBaseEngine() = default;

DataBaseEngine *DataBaseEngine::instance()
{
    // Never destroyed: an engine's thread may still be writing while the process ends.
    static auto *const engine = new DataBaseEngine;
    return engine;
}

template <typename Step>
bool DataBaseEngine::access(Step step, bool isRetried)
{
    const std::lock_guard lock(m_mutex);
    if (!openTables(isRetried))
        return false;
    try {
        step(*m_tables);
        return true;
    } catch (const std::exception &error) {
        qCWarning(lcDatabase).noquote()
            << "DataBaseEngine: failed:" << error.what() << "file:" << m_tables->owner.path();
        return false;
    }
}

bool DataBaseEngine::openTables(bool isRetried)
{
    const DatabaseOwner owner;
    if (m_tables && m_tables->owner == owner)
        return true;
    const QString file = owner.path();
    if (file == m_refusedFile && !isRetried)
        return false;

    m_tables.reset();
    try {
        m_tables = std::make_unique<Tables>(owner);
        m_refusedFile.clear();
        m_refusal.clear();
        return true;
    } catch (const std::exception &error) {
        // Said once: every call would fail for the same reason.
        const QString why = QString::fromUtf8(error.what());
        const bool isNews = file != m_refusedFile || why != m_refusal;
        m_refusedFile = file;
        m_refusal = why;
        if (isNews) {
            qCWarning(lcDatabase).noquote() << "DataBaseEngine:" << file << "can't be opened:" << why
                                            << "- nothing is stored in it or read from it";
        }
        return false;
    }
}

template <typename Step>
bool DataBaseEngine::write(Step step)
{
    return access([&](Tables &tables) { tables.connection.transact([&] { step(tables); }); });
}

template <typename Find>
bool DataBaseEngine::findChatMsg(ChatMsgPtr &msg, Find find)
{
    std::optional<ChatMsgFields> row;
    access([&](Tables &tables) { row = find(tables.messages); });
    msg = row ? std::make_shared<ChatMsg>(std::move(*row)) : nullptr;
    return msg != nullptr;
}

template <typename Change>
bool DataBaseEngine::changeChatMsg(const ChatMsgFields &key, Change change)
{
    std::optional<ChatMsgFields> row;
    const bool written = write([&](Tables &tables) {
        row = tables.messages.find(key);
        if (!row)
            return;
        change(*row);
        tables.messages.update(*row);
    });
    return written && row;
}

void DataBaseEngine::completeInit()
{
    access([](Tables &tables) { tables.connection.exec("PRAGMA wal_checkpoint(PASSIVE)"); });
}

void DataBaseEngine::close()
{
    const std::lock_guard lock(m_mutex);
    m_tables.reset();
    m_refusedFile.clear();
    m_refusal.clear();
}

QString DataBaseEngine::filePath()
{
    return DatabaseOwner().path();
}

std::vector<QStringList> DataBaseEngine::runStatement(const QString &sql)
{
    std::vector<QStringList> rows;
    access([&](Tables &tables) { rows = tables.connection.rows(sql); });
    return rows;
}

bool DataBaseEngine::saveChatMsgs(const std::vector<ChatMsgPtr> &msgs)
{
    return write([&](Tables &tables) {
        for (const ChatMsgPtr &msg : msgs) {
            tables.messages.save(*msg, [&] {
                const SessionPtr session = tables.sessions.find(msg->clusterID());
                return session ? std::max(session->msgID(), session->lastMsgID()) : 0;
            });
        }
    });
}

void DataBaseEngine::deleteChatMsg(const ChatMsgPtr &msg, bool erase)
{
    if (!erase) {
        changeChatMsg(msg->fields(), [](ChatMsgFields &row) { row.isRemoved = true; });
        return;
    }
    write([&](Tables &tables) {
        if (const auto row = tables.messages.find(msg->fields()))
            tables.messages.erase(row->localID);
    });
}

bool DataBaseEngine::deleteAllChatMsgs()
{
    return write([](Tables &tables) {
        tables.messages.eraseAll();
        tables.unknownMsgs.eraseAll();
    });
}

bool DataBaseEngine::queryChatMsgs(const ClusterID &id, std::vector<ChatMsgPtr> &msgs, quint64 srcMsgID,
                                   quint64 destMsgID)
{
    msgs.clear();
    return access([&](Tables &tables) {
        msgs = tables.messages.range(id, std::min(srcMsgID, destMsgID), std::max(srcMsgID, destMsgID));
    });
}

bool DataBaseEngine::queryChatMsgs(const ClusterID &id, std::vector<ChatMsgPtr> &msgs, int limit,
                                   quint64 lastMsgID)
{
    msgs.clear();
    const quint64 last = lastMsgID == 0 ? std::numeric_limits<quint64>::max() : lastMsgID;
    return access([&](Tables &tables) { msgs = tables.messages.page(id, limit, last); });
}

bool DataBaseEngine::getChatMsgByLocalID(const ClusterID &id, quint64 localID, ChatMsgPtr &msg)
{
    return findChatMsg(msg, [&](auto &messages) { return messages.byLocalID(id, localID); });
}

bool DataBaseEngine::getBizChatMsgByLocalID(const ClusterID &id, quint64 localID, ChatMsgPtr &msg)
{
    return getChatMsgByLocalID(id, localID, msg);
}

bool DataBaseEngine::getChatMsgByMsgID(const ClusterID &id, quint64 msgID, ChatMsgPtr &msg)
{
    return findChatMsg(msg, [&](auto &messages) { return messages.byMsgID(id, msgID); });
}

bool DataBaseEngine::getChatMsgByNoticeContentID(const ClusterID &id, quint64 contentID, ChatMsgPtr &msg)
{
    return findChatMsg(msg, [&](auto &messages) { return messages.byNoticeContentID(id, contentID); });
}

bool DataBaseEngine::getLastChatMsg(const ClusterID &id, ChatMsgPtr &msg)
{
    return findChatMsg(msg, [&](auto &messages) { return messages.lastShown(id); });
}

void DataBaseEngine::getChatMsgsByMsgIDs(const ClusterID &id, const std::vector<quint64> &msgIDs,
                                         std::vector<quint64> &stored)
{
    stored.clear();
    access([&](Tables &tables) {
        std::ranges::copy_if(msgIDs, std::back_inserter(stored),
                             [&](quint64 msgID) { return tables.messages.contains(id, msgID); });
    });
}

uint DataBaseEngine::countChatMsgsBetween(const ClusterID &id, quint64 fromID, quint64 toID)
{
    uint count = 0;
    if (fromID < toID)
        access(
            [&](Tables &tables) { count = tables.messages.countUnread(id, fromID, toID, tables.owner.uid); });
    return count;
}

void DataBaseEngine::queryMentions(const ClusterID &id, quint64 fromID, std::vector<quint64> &msgIDs)
{
    msgIDs.clear();
    access([&](Tables &tables) { msgIDs = tables.messages.mentions(id, fromID); });
}

void DataBaseEngine::updateChatMsgSentStatus(const ChatMsgPtr &msg)
{
    write([own = msg->fields()](Tables &tables) {
        if (auto row = tables.messages.find(own)) {
            row->sentStatus = own.sentStatus;
            tables.messages.update(*row);
        }
        tables.sessions.setPreviewStatus(own.clusterID, own.localID, own.sentStatus);
    });
}

void DataBaseEngine::updateAckedChatMsg(const ChatMsgPtr &msg)
{
    write([&](Tables &tables) { tables.messages.acknowledge(msg->fields()); });
}

bool DataBaseEngine::updateChatMsgExtra(const ChatMsgPtr &msg)
{
    return changeChatMsg(msg->fields(), [&](ChatMsgFields &row) { row.extra = msg->extra(); });
}

bool DataBaseEngine::updateChatMsgExtra(const ClusterID &id, quint64 localID, const QString &key,
                                        const QVariant &value)
{
    return changeChatMsg({.clusterID = id, .localID = localID},
                         [&](ChatMsgFields &row) { row.extra = JsonText::with(row.extra, key, value); });
}

void DataBaseEngine::updateChatMsgs(const std::vector<ChatMsgPtr> &msgs)
{
    write([&](Tables &tables) {
        for (const ChatMsgPtr &msg : msgs) {
            // Read only now, so that a change that another thread has stored meanwhile is not taken back.
            const ChatMsgFields own = msg->fields();
            if (auto row = tables.messages.find(own)) {
                row->content = own.content;
                row->extra = own.extra;
                row->sentStatus = own.sentStatus;
                tables.messages.update(*row);
                tables.sessions.setPreviewStatus(row->clusterID, row->localID, row->sentStatus);
            }
        }
    });
}

bool DataBaseEngine::updateChatMsgContent(const ClusterID &id, quint64 localID, const QString &key,
                                          const QVariant &value)
{
    return changeChatMsg({.clusterID = id, .localID = localID},
                         [&](ChatMsgFields &row) { row.content = JsonText::with(row.content, key, value); });
}

void DataBaseEngine::updateUndoneChatMsg(const ChatMsgPtr &msg)
{
    const ChatMsgFields own = msg->fields();
    changeChatMsg(own, [&](ChatMsgFields &row) {
        row.isUndone = own.isUndone;
        if (row.type == ChatMsgType::Unknown)
            row.type = own.type;
    });
}

void DataBaseEngine::updateShieldedChatMsg(const ChatMsgPtr &msg)
{
    const ChatMsgFields own = msg->fields();
    changeChatMsg(own, [&](ChatMsgFields &row) {
        row.isShielded = own.isShielded;
        row.isMessageTop = own.isMessageTop;
        row.extra = JsonText::merged(row.extra, own.extra);
    });
}

void DataBaseEngine::updateRecoveredChatMsg(const ChatMsgPtr &msg)
{
    changeChatMsg(msg->fields(), [](ChatMsgFields &row) {
        row.isShielded = false;
        row.extra = MessageMarks::withoutShield(row.extra);
    });
}

bool DataBaseEngine::saveSessions(const Sessions &sessions)
{
    return write([&](Tables &tables) {
        for (const SessionPtr &session : sessions)
            tables.sessions.save(session->fields());
    });
}

void DataBaseEngine::saveSession(const SessionPtr &session)
{
    // One statement is a transaction by itself.
    access([&](Tables &tables) { tables.sessions.save(session->fields()); });
}

void DataBaseEngine::updateSessionLastMsg(const ChatMsgPtr &msg)
{
    write([&](Tables &tables) {
        if (const SessionPtr session = tables.sessions.find(msg->clusterID())) {
            session->updateFromChatMsg(msg);
            tables.sessions.save(session->fields());
        }
    });
}

void DataBaseEngine::updateSessionVisible(const ClusterID &id, bool byOpening)
{
    write([&](Tables &tables) {
        if (byOpening)
            tables.sessions.show(id);
        else
            tables.sessions.zeroUnreadIfHidden(id);
    });
}

void DataBaseEngine::deleteSession(const ClusterID &id)
{
    write([&](Tables &tables) { tables.sessions.erase(id); });
}

void DataBaseEngine::loadSessions(Sessions &sessions, bool includeHidden)
{
    // Where a user's work with the file begins: one that was refused may be free by now.
    access(
        [&](Tables &tables) {
            const Sessions stored = tables.sessions.all(includeHidden);
            sessions.insert(sessions.end(), stored.begin(), stored.end());
        },
        true);
}

void DataBaseEngine::queryUnknownMsgs(std::vector<UnknownMsgRecord> &records, uint afterId, uint count)
{
    records.clear();
    access([&](Tables &tables) { records = tables.unknownMsgs.page(afterId, count); });
}

void DataBaseEngine::saveUnknownMsgs(const std::vector<UnknownMsgRecord> &records)
{
    write([&](Tables &tables) {
        for (const UnknownMsgRecord &record : records)
            tables.unknownMsgs.save(record);
    });
}

void DataBaseEngine::removeUnknownMsgs(const std::vector<uint> &ids)
{
    write([&](Tables &tables) {
        for (const uint id : ids)
            tables.unknownMsgs.erase(id);
    });
}

void DataBaseEngine::setAssistantEvaluateInfo(const AssistantEvaluateInfoPtr &info)
{
    write([&](Tables &tables) { tables.evaluations.save(*info); });
}

void DataBaseEngine::getAssistantEvaluateInfo(const ClusterID &id, QVector<AssistantEvaluateInfoPtr> &infos)
{
    infos.clear();
    access([&](Tables &tables) { infos = tables.evaluations.ofCluster(id); });
}

} // namespace IxoEngine
