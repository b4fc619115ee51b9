/*
 * Changes messages in the database and keeps the sessions that preview them in step. A typical
 * change writes the message inside writingMessages(), then touches the session in a second step,
 * which checks again that the session still shows that message. Operations return the changed
 * session for the caller to announce, and those that go through tryChangePreview() also push it to
 * the common engine. Queries go straight to the database.
 */
#include "store/DataStore.h"

#include "store/Database.h"
#include "store/RecallRule.h"

namespace IxoChatEngine {

namespace {

// A message gets its server id together with the Sent status, so until then only the local id can
// identify it. An unsent message with local id 7 is the preview only if the session's local id is
// 7.
bool isPreviewOf(const Session &session, const ChatMsg &msg)
{
    return msg.sentStatus() == SentStatus::Sent ? msg.msgID() == session.msgID()
                                                : msg.localID() == session.msgLocalID();
}

} // namespace

SessionPtr DataStore::tryChangePreview(const ClusterID &id, const Attempt &attempt)
{
    SessionPtr changed = tryChangeSession(id, attempt);
    if (changed)
        pushSessionsUpdate({changed});
    return changed;
}

SessionPtr DataStore::refreshPreview(const ChatMsgPtr &msg)
{
    return tryChangePreview(msg->clusterID(), [&](Session &session) {
        // Checked inside the attempt, because the session may have moved on to another message
        // since the caller's write.
        if (session.msgID() != msg->msgID())
            return false;
        session.updateFromChatMsg(msg);
        return true;
    });
}

// A template because the command runs on two types, the stored message and the session, which
// offer the same operations. It can stay in this file since its callers are all here.
template <typename Command, typename Write>
SessionPtr DataStore::changeById(const ClusterID &id, quint64 msgID, ChatMsgPtr &msg, const Command &command,
                                 const Write &write)
{
    // Cleared first, so that the caller gets null, not its old pointer, when the message isn't
    // stored.
    msg = nullptr;
    writingMessages([&] {
        // Read and write share one writingMessages() call, so no other message write can land
        // between them and be overwritten.
        if (getChatMsgByMsgID(id, msgID, msg)) {
            command(*msg);
            changing();
            write(msg);
        }
    });
    // Runs even when the message wasn't found: a session can show a message that isn't stored, so
    // a session may be returned while the message is null. Nothing is pushed to the common engine
    // from here.
    return tryChangeSession(id, [&](Session &session) {
        if (session.msgID() != msgID)
            return false;
        command(session);
        return true;
    });
}

void DataStore::completeInit()
{
    database().completeInit();
}

SessionPtr DataStore::addChatMsg(const ChatMsgPtr &msg, bool &isNewOrShown, bool *isSaved)
{
    const bool saved = saveChatMsg(msg);
    if (isSaved)
        *isSaved = saved;
    return applyToSession(msg, isNewOrShown);
}

bool DataStore::saveChatMsg(const ChatMsgPtr &msg)
{
    return toldIfLost(writingMessages([&] { return database().saveChatMsgs({msg}); }), "messages", 1);
}

void DataStore::saveChatMsgs(const Messages &msgs)
{
    // An empty list takes no lock and reaches no database.
    if (!msgs.empty())
        toldIfLost(writingMessages([&] { return database().saveChatMsgs(msgs); }), "messages", msgs.size());
}

SessionPtr DataStore::deleteChatMsg(const ChatMsgPtr &msg)
{
    writingMessages([&] { database().deleteChatMsg(msg, false); });

    // Looked up after the delete, so that the search for the last message below can't find the
    // deleted one again.
    SessionPtr showing = findSession(msg->clusterID());
    if (!showing || !isPreviewOf(*showing, *msg))
        return nullptr;
    if (ChatMsgPtr last; getLastChatMsg(msg->clusterID(), last)) {
        tryChangePreview(msg->clusterID(), [&](Session &session) {
            // Another thread may have brought a newer preview meanwhile.
            if (!isPreviewOf(session, *msg))
                return false;
            session.updateFromChatMsg(last);
            return true;
        });
    }
    // Returned even when the attempt was refused or no message was left, since the caller must
    // still learn that the preview was deleted.
    return showing;
}

ChatMsgPtr DataStore::moveChatMsg(const ChatMsg &msg, const MoveChange &change)
{
    ChatMsgPtr before;
    const ChatMsgPtr moved = writingMessages([&]() -> ChatMsgPtr {
        before = findStoredChatMsg(msg);
        // The change works on a message of its own, built from the stored one if there is one. The
        // earlier state stays available for finding the session's preview afterwards.
        auto moving = std::make_shared<ChatMsg>((before ? *before : msg).fields());
        if (!change(*moving))
            return nullptr;
        moving->setIsDeleted(false);
        // Deleted first, a message is stored again at the bottom. Both in one write: a process that dies
        // between two would leave it deleted.
        const auto deleted = std::make_shared<ChatMsg>(moving->fields());
        deleted->setIsDeleted(true);
        // Counted as one because both entries are the same message. A refused save is logged, and
        // the moved message is returned all the same.
        toldIfLost(database().saveChatMsgs({deleted, moving}), "messages", 1);
        return moving;
    });
    // The session is matched against the message as it was before the move, because the change may
    // alter the fields compared. If nothing was stored, the session is left to
    // applyMovedChatMsg().
    if (moved && before) {
        tryChangePreview(moved->clusterID(), [&](Session &session) {
            if (!isPreviewOf(session, *before))
                return false;
            session.updateFromChatMsg(moved);
            return true;
        });
    }
    return moved;
}

bool DataStore::clearAllChatMsg()
{
    // The sessions go first and in any case; the result speaks only for the messages in the
    // database.
    clearSessions();
    return writingMessages([] { return database().deleteAllChatMsgs(); });
}

SessionPtr DataStore::updateAckedChatMsg(const ChatMsgPtr &msg, quint64 msgID)
{
    // Taken before the status is overwritten, since the session still holds the old one and is
    // compared with it below.
    const auto statusBefore = msg->sentStatus();
    msg->setMsgID(msgID);
    msg->setSentStatus(SentStatus::Sent);
    writingMessages([&] { database().updateAckedChatMsg(msg); });

    return tryChangePreview(msg->clusterID(), [&](Session &session) {
        // A session that shows this very message takes the acknowledgement whatever the id.
        // Otherwise only a newer id wins: with the session at 40, an acknowledged 38 changes
        // nothing and 41 becomes the preview. A weakly displayed message never does.
        const bool showsIt =
            session.msgSentStatus() == statusBefore && session.msgLocalID() == msg->localID();
        if (msg->isWeakDisplay() || (!showsIt && msgID <= session.msgID()))
            return false;
        session.updateFromChatMsg(msg);
        return true;
    });
}

SessionPtr DataStore::updateSessionLastMsg(const ChatMsgPtr &msg)
{
    SessionPtr changed = tryChangeSession(msg->clusterID(), [&](Session &session) {
        // The session may know the id of its last message but not its content. At id 50 with type
        // Unknown it accepts message 50; once the type is known it refuses 50 and 49, and accepts
        // 51.
        const bool wasMissing = session.msgID() == msg->msgID() && session.msgType() == ChatMsgType::Unknown;
        if (!wasMissing && session.msgID() >= msg->msgID())
            return false;
        session.updateFromChatMsg(msg);
        return true;
    });
    // Written only if the session took the message, so a refused older one doesn't reach the
    // database.
    if (changed)
        database().updateSessionLastMsg(msg);
    return changed;
}

void DataStore::updateChatMsgSentStatus(const ChatMsgPtr &msg)
{
    writingMessages([&] { database().updateChatMsgSentStatus(msg); });
}

bool DataStore::updateChatMsgExtra(const ChatMsgPtr &msg)
{
    return writingMessages([&] { return database().updateChatMsgExtra(msg); });
}

bool DataStore::updateChatMsgExtra(const ClusterID &id, quint64 localID, const QString &key,
                                   const QVariant &value)
{
    return writingMessages([&] { return database().updateChatMsgExtra(id, localID, key, value); });
}

bool DataStore::updateChatMsgContent(const ClusterID &id, quint64 localID, const QString &key,
                                     const QVariant &value)
{
    return writingMessages([&] { return database().updateChatMsgContent(id, localID, key, value); });
}

SessionPtr DataStore::undoChatMsg(const ClusterID &id, quint64 msgID, ChatMsgPtr &msg)
{
    // The command takes auto because changeById() applies it to a message and to a session.
    return changeById(
        id, msgID, msg, [](auto &target) { markRecalled(target); },
        [](const ChatMsgPtr &stored) { database().updateUndoneChatMsg(stored); });
}

SessionPtr DataStore::shieldingChatMsg(const ClusterID &id, quint64 msgID, quint64 operatorUid, uint time,
                                       const QString &option, ChatMsgPtr &msg)
{
    return changeById(
        id, msgID, msg, [&](auto &target) { target.shielding(operatorUid, time, option); },
        [](const ChatMsgPtr &stored) { database().updateShieldedChatMsg(stored); });
}

SessionPtr DataStore::shieldingSensitiveChatMsg(const ClusterID &id, quint64 msgID, quint64 operatorUid,
                                                uint time, const QString &option, ChatMsgPtr &msg)
{
    // The database write is the same as for plain shielding; the difference lies in what the
    // command sets.
    return changeById(
        id, msgID, msg, [&](auto &target) { target.shieldingSensitive(operatorUid, time, option); },
        [](const ChatMsgPtr &stored) { database().updateShieldedChatMsg(stored); });
}

SessionPtr DataStore::recoverChatMsg(const ClusterID &id, quint64 msgID, ChatMsgPtr &msg)
{
    return changeById(
        id, msgID, msg, [](auto &target) { target.recover(); },
        [](const ChatMsgPtr &stored) { database().updateRecoveredChatMsg(stored); });
}

SessionPtr DataStore::markChatMsg(const ChatMsgPtr &msg, Mark mark, const MessageChange &change)
{
    // The change runs twice, here on the caller's copy and below on the stored message. The copy
    // is therefore changed even when nothing is stored.
    change(*msg);
    const ChatMsgPtr stored = writingMessages([&] {
        ChatMsgPtr stored = findStoredChatMsg(*msg);
        if (!stored)
            return stored;
        change(*stored);
        changing();
        // The mark only selects the database write; the change itself has already been made.
        switch (mark) {
        case Mark::Undone:
            database().updateUndoneChatMsg(stored);
            break;
        case Mark::Shielded:
            database().updateShieldedChatMsg(stored);
            break;
        case Mark::Recovered:
            database().updateRecoveredChatMsg(stored);
            break;
        }
        return stored;
    });
    // The stored message is preferred because it may hold newer writes than the caller's copy,
    // which serves only when none is stored.
    return refreshPreview(stored ? stored : msg);
}

SessionPtr DataStore::messageToTopChatMsg(const ClusterID &id, quint64 msgID, uchar isTop,
                                          const QString &text, const ChatMsgPtr &tip)
{
    writingMessages([&] {
        if (ChatMsgPtr pinned; getChatMsgByMsgID(id, msgID, pinned)) {
            pinned->messageToTop(msgID, isTop, text);
            database().updateShieldedChatMsg(pinned);
        }
    });
    // The session records the pin even when the pinned message isn't stored, and takes the tip
    // without comparing ids, unlike updateSessionLastMsg().
    return changeSession(id, [&](Session &session) {
        session.updateFromChatMsg(tip);
        session.messageToTop(msgID, isTop, text);
    });
}

bool DataStore::queryChatMsgs(const ClusterID &id, Messages &msgs, int limit, quint64 lastMsgID) const
{
    return database().queryChatMsgs(id, msgs, limit, lastMsgID);
}

bool DataStore::queryChatMsgs(const ClusterID &id, Messages &msgs, quint64 srcMsgID, quint64 destMsgID) const
{
    return database().queryChatMsgs(id, msgs, srcMsgID, destMsgID);
}

bool DataStore::getChatMsgByLocalID(const ClusterID &id, quint64 localID, ChatMsgPtr &msg) const
{
    return database().getChatMsgByLocalID(id, localID, msg);
}

bool DataStore::getBizChatMsgByLocalID(const ClusterID &id, quint64 localID, ChatMsgPtr &msg) const
{
    return database().getBizChatMsgByLocalID(id, localID, msg);
}

// Goes to the database without writingMessages(), as changeById() and messageToTopChatMsg() call
// it from inside one. Code that writes back what it read here should do the same, or a write in
// between could be lost.
bool DataStore::getChatMsgByMsgID(const ClusterID &id, quint64 msgID, ChatMsgPtr &msg) const
{
    return database().getChatMsgByMsgID(id, msgID, msg);
}

bool DataStore::getChatMsgByNoticeContentID(const ClusterID &id, quint64 contentID, ChatMsgPtr &msg) const
{
    return database().getChatMsgByNoticeContentID(id, contentID, msg);
}

// In deleteChatMsg(), false means that no message is left to become the preview.
bool DataStore::getLastChatMsg(const ClusterID &id, ChatMsgPtr &msg) const
{
    return database().getLastChatMsg(id, msg);
}

void DataStore::getChatMsgsByMsgIDs(const ClusterID &id, const std::vector<quint64> &msgIDs,
                                    std::vector<quint64> &stored) const
{
    database().getChatMsgsByMsgIDs(id, msgIDs, stored);
}

void DataStore::queryMentions(const ClusterID &id, quint64 fromMsgID, std::vector<quint64> &mentions) const
{
    database().queryMentions(id, fromMsgID, mentions);
}

// These records are kept apart from the chat messages: saving or removing them touches no session
// and doesn't go through writingMessages().
void DataStore::saveUnknownMsgs(const std::vector<UnknownMsgRecord> &records)
{
    database().saveUnknownMsgs(records);
}

void DataStore::queryUnknownMsgs(std::vector<UnknownMsgRecord> &records, uint afterId, uint count) const
{
    database().queryUnknownMsgs(records, afterId, count);
}

void DataStore::removeUnknownMsgs(const std::vector<uint> &ids)
{
    database().removeUnknownMsgs(ids);
}

void DataStore::setAssistantEvaluateInfo(const AssistantEvaluateInfoPtr &info)
{
    database().setAssistantEvaluateInfo(info);
}

void DataStore::getAssistantEvaluateInfo(const ClusterID &id, QVector<AssistantEvaluateInfoPtr> &infos) const
{
    database().getAssistantEvaluateInfo(id, infos);
}

} // namespace IxoChatEngine
