/*
 * Requests pages of history from the server, decodes their records, and stores and announces the
 * result. Both directions meet in onPage(), which builds the messages, collects warnings, quotes
 * and unknown bodies, and passes the page to processHistoryMessage(). If the page quotes messages
 * that are held nowhere locally, they are fetched first and the page waits for them. Warnings are
 * handled last, by markWarnedMessages(), which marks their targets or arranges for that once they
 * are stored. The sequence number of a request ties its page to the caller.
 */
#include "messaging/HistoryPager.h"

#include "IxoChatEngine/ChatEngine.h"
#include "messaging/AwaitingQuotes.h"
#include "messaging/MessageDecoder.h"
#include "messaging/ReportViewer.h"
#include "messaging/SensitiveMarks.h"
#include "messaging/SensitiveWarnings.h"
#include "messaging/ServerMessages.h"
#include "messaging/SpecificMessages.h"
#include "messaging/UnknownMessages.h"
#include "platform/contacts/ContactsEngine.h"
#include "platform/core/CoreEngine.h"
#include "store/DataStore.h"
#include "support/ContinueOrGiveUp.h"
#include "support/Logging.h"

#include <QJsonObject>

#include <algorithm>

namespace IxoChatEngine {
namespace {

const char *const unreadDiagnostics = "IXO_IM_UNREAD_DIAGNOSTICS";

/// A page's warning has the view put the fraud warning beside its message; the page tells the chat itself.
const SensitiveMarks::Telling pageWarning{};

// The id is kept as text in the extra data. A missing or unreadable one gives 0, which
// markWarnedMessages() takes as no target.
quint64 warnedMsgId(const ChatMsg &warning)
{
    return warning.decodeFromExtra(ExtraKey::SensitiveMsgId, QString()).toULongLong();
}

quint64 ownUid()
{
    return CoreEngine::instance()->getCurrentUid();
}

// Logs a message's state and the length of its content, but not the content itself.
void logDiagnostics(const ClusterID &id, const ChatMsg &msg)
{
    qCInfo(lcMessaging) << "[IM_UNREAD_DIAG] history" << id.toString() << "msgId:" << msg.msgID()
                        << "time:" << msg.time() << "type:" << int(msg.type()) << "ignored:" << msg.isIgnore()
                        << "deleted:" << msg.isDeleted() << "weakUnread:" << msg.isWeakUnread()
                        << "contentLength:" << msg.content().size();
}

} // namespace

HistoryPager::HistoryPager(ChatEngine &engine, DataStore &store, MessageDecoder &decoder,
                           SpecificMessages &fetch, AwaitingQuotes &awaiting, SensitiveMarks &marks,
                           const ReportViewer &viewer)
    : m_engine(engine),
      m_store(store),
      m_decoder(decoder),
      m_fetch(fetch),
      m_awaiting(awaiting),
      m_marks(marks),
      m_viewer(viewer)
{
}

uint HistoryPager::requestChatMsg(const ClusterID &id, quint64 msgID, uchar count, bool isIncludeSvrID,
                                  bool isForward)
{
    const auto type = quint16(id.type());
    if (isForward) {
        const GetForwardChatInGroup request(id.id(), type, msgID, count, isIncludeSvrID);
        request.send();
        // The sequence number is the key under which the caller will recognise the page in
        // responseChatMsgs().
        return request.GetSequence();
    }
    const GetBackwardChatInGroup request(id.id(), type, msgID, count, isIncludeSvrID);
    request.send();
    return request.GetSequence();
}

void HistoryPager::onGetForwardChatInGroup(const GetForwardChatInGroup::Response &page)
{
    onPage(page, true);
}

void HistoryPager::onGetBackwardChatInGroup(const GetBackwardChatInGroup::Response &page)
{
    onPage(page, false);
}

template <typename Page>
void HistoryPager::onPage(const Page &page, bool isForward)
{
    if (isFault(page))
        return;
    const ClusterID id = clusterOf(page);
    if (isForward) {
        qCInfo(lcMessaging) << "reponse:  " << page.GetFragmentIndex() << " " << page.GetFragmentNum() << " "
                            << id.toString() << " " << m_store.getChatWithId().toString();
    }

    std::vector<ChatMsgPtr> msgs;
    std::vector<ChatMsgPtr> warnings;
    std::vector<quint64> quoted;
    std::vector<UnknownMsgRecord> records;
    bool hasSecondLevelMsg = false;
    uint finalMatchType = 0;
    for (const GetForwardChatInGroup::SuccessMsgInfo &record : page.GetSuccessMsgList()) {
        ChatMsgPtr msg = messageOfRecord(id, record);
        m_decoder.deserializeMsgData(id, record.command, record.length, record.body, msg);
        // A record that leaves no message after decoding is dropped, and the rest of the page goes
        // on.
        if (!msg)
            continue;

        if (msg->type() == ChatMsgType::SensitiveWarning) {
            // Collected before the check below, so that a warning which doesn't stay in the page
            // still gets its target marked.
            warnings.push_back(msg);
            const SensitiveInfo info = readSensitiveInfo(*msg);
            if (!keepsWarningInPage(info))
                continue;
            for (const QJsonValue &word : info.words) {
                const QJsonObject match = word.toObject();
                if (match.value(SensitiveKey::Level).toVariant().toUInt() != warnedLevel)
                    continue;
                const quint64 targetId = warnedMsgId(*msg);
                // The page is searched before the store, because its messages are not stored until
                // processHistoryMessage() runs.
                const auto inPage =
                    std::ranges::find_if(msgs, [&](const auto &m) { return m->msgID() == targetId; });
                ChatMsgPtr target = inPage != msgs.end() ? *inPage : nullptr;
                if (!target)
                    m_store.getChatMsgByMsgID(id, targetId, target);
                // The user's own messages don't raise the alert. If several matches qualify, the
                // type of the last one is reported for the page.
                if (target && target->talkerUID() != ownUid()) {
                    hasSecondLevelMsg = true;
                    finalMatchType = match.value(SensitiveKey::Type).toVariant().toUInt();
                }
            }
        }

        msgs.push_back(msg);
        if (msg->quoteMsgID() != 0)
            quoted.push_back(msg->quoteMsgID());
        // The raw body is kept along with the command, so that a message of unknown type can be
        // decoded again later.
        if (msg->type() == ChatMsgType::Unknown)
            records.push_back(makeUnknownRecord(*msg, ChatMsgType::Unknown, UnknownMsgRecord::Source::Record,
                                                record.command, record.length, record.body));
    }
    if (!records.empty())
        m_store.saveUnknownMsgs(records);

    const std::vector<quint64> missing = missingQuotes(id, msgs, std::move(quoted));
    // Captures everything by value: the page is only a reference to the response, and this may run
    // after onPage() has returned.
    const auto handOn = [this, id, msgs, hasSecondLevelMsg, finalMatchType,
                         fragmentIndex = page.GetFragmentIndex(), fragmentNum = page.GetFragmentNum(),
                         localMsgId = page.GetLocateMsgID(), expected = page.GetExpectedMsgNum(), isForward,
                         include = bool(page.GetIncludeFlag()), key = page.GetSequence()] {
        processHistoryMessage(id, msgs, hasSecondLevelMsg, finalMatchType, fragmentIndex, fragmentNum,
                              localMsgId, expected, isForward, include, key);
    };
    if (missing.empty()) {
        handOn();
    } else {
        // Until the page is stored, a recall or hide of one of its messages finds it only here.
        for (const ChatMsgPtr &msg : msgs)
            m_awaiting.hold(msg);
        // The page waits for its quoted messages. The holds are released right before handOn(),
        // which stores the messages and so makes them reachable through the store.
        continueOrGiveUp(m_fetch.requestSpecificChatMsgs(id, missing), &m_engine, [this, msgs, handOn] {
            for (const ChatMsgPtr &msg : msgs)
                m_awaiting.release(msg);
            handOn();
        });
    }

    // If no quote was missing, handOn() has already run, so a warning can find a target from its
    // own page in the store. Otherwise the target is marked once it is stored.
    if (!warnings.empty())
        markWarnedMessages(id, warnings);
}

void HistoryPager::processHistoryMessage(const ClusterID &id, const std::vector<ChatMsgPtr> &msgs,
                                         bool hasSecondLevelMsg, uint finalMatchType, uint fragmentIndex,
                                         uint fragmentNum, quint64 localMsgId, uchar expectedMsgNum,
                                         bool isForward, bool isIncludeTarget, uint key)
{
    for (const ChatMsgPtr &msg : msgs) {
        // Runs before the save, so that the store receives the adjusted type; the diagnostics show
        // it too.
        m_viewer.adjustMsgTypeForViewer(msg);
        if (qEnvironmentVariableIsSet(unreadDiagnostics) && msg)
            logDiagnostics(id, *msg);
    }
    // The save is passed in as a callback, so that m_marks controls when it runs in relation to
    // the marking.
    m_marks.storeMarked(msgs, [&] { m_store.saveChatMsgs(msgs); });
    if (hasSecondLevelMsg)
        Q_EMIT m_engine.capturedSensitiveInfo(id, int(finalMatchType));

    // The index counts from 0: of 3 fragments, only index 2 passes, as 2 + 1 equals 3. Fragments
    // before it, and pages of a chat that is not open, are stored without being announced.
    if (fragmentIndex + 1 != fragmentNum || !(m_store.isChatWith(id) || m_store.isFloatChatWith(id)))
        return;
    qCInfo(lcMessaging) << "response msgs:" << msgs.size() << " " << localMsgId << " " << expectedMsgNum;
    Q_EMIT m_engine.responseChatMsgs(id, localMsgId, expectedMsgNum, isForward, isIncludeTarget, key);

    quint64 topId = 0;
    quint64 operatorUid = 0;
    bool isShown = true;
    const bool hasTop = ContactsEngine::instance()->getTopMessage(id, topId, operatorUid, isShown);
    std::vector<ChatMsgPtr> pinned;
    // Equal bounds ask for the one pinned message. It is looked up after the save, because this
    // page may be what brought it into the store.
    m_engine.queryChatMsgs(id, pinned, topId, topId);
    if (!pinned.empty() && !pinned.front()->isIgnore() && isShown)
        Q_EMIT m_engine.messageToTopChatMsg(pinned.front(), hasTop);
}

// Quotes 7, 5, 7 and 9 become 5, 7, 9; if the page holds 5 and the store holds 9, the result is 7.
std::vector<quint64> HistoryPager::missingQuotes(const ClusterID &id, const std::vector<ChatMsgPtr> &page,
                                                 std::vector<quint64> quoted) const
{
    if (quoted.empty())
        return {};
    // Sorting brings equal ids together for std::unique, and set_difference below needs this order
    // as well.
    std::ranges::sort(quoted);
    quoted.erase(std::unique(quoted.begin(), quoted.end()), quoted.end());
    std::erase_if(quoted, [&](quint64 quotedId) {
        return std::ranges::any_of(page,
                                   [quotedId](const ChatMsgPtr &msg) { return msg->msgID() == quotedId; });
    });
    std::vector<quint64> stored;
    m_store.getChatMsgsByMsgIDs(id, quoted, stored);
    // set_difference needs both inputs sorted, whatever order the store returned.
    std::ranges::sort(stored);
    std::vector<quint64> missing;
    std::ranges::set_difference(quoted, stored, std::back_inserter(missing));
    return missing;
}

void HistoryPager::markWarnedMessages(const ClusterID &id, const std::vector<ChatMsgPtr> &warnings)
{
    std::vector<quint64> fetchList;
    for (const ChatMsgPtr &warning : warnings) {
        const quint64 targetId = warnedMsgId(*warning);
        if (const ChatMsgPtr target = othersStoredMessage(id, targetId)) {
            m_marks.mark(target, pageWarning);
        } else if (targetId != 0) {
            // The mark is registered before the fetch is sent, so that it is already waiting when
            // the message arrives.
            m_marks.markWhenStored(id, targetId, ownUid(), pageWarning);
            fetchList.push_back(targetId);
        }
    }
    // One request covers the missing targets of all the warnings.
    if (!fetchList.empty())
        m_fetch.requestSpecificChatMsgs(id, fetchList);
}

ChatMsgPtr HistoryPager::othersStoredMessage(const ClusterID &id, quint64 msgID) const
{
    ChatMsgPtr msg;
    // The lookup has to come before the talker check, as msg is still null until the store fills
    // it.
    if (msgID == 0 || !m_store.getChatMsgByMsgID(id, msgID, msg) || msg->talkerUID() == ownUid())
        return nullptr;
    return msg;
}

} // namespace IxoChatEngine
