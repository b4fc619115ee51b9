/*
 * Turns the server's online message responses into ChatMsg objects, stores them and raises the
 * engine's signals. Text and attachment messages first wait for the message they quote, then reach
 * publishOnline(); rich text goes to publishRichText() without that wait. Both roads run inside
 * SensitiveMarks::storeMarked() and share storeForViewer(), which settles the type before the
 * message is stored and decides whether the user hears of it at all.
 */
#include "messaging/OnlineReceiver.h"

#include "IxoChatEngine/ChatEngine.h"
#include "messaging/AwaitingQuotes.h"
#include "messaging/MessageDecoder.h"
#include "messaging/MessagePublisher.h"
#include "messaging/ReportViewer.h"
#include "messaging/SensitiveMarks.h"
#include "messaging/ServerMessages.h"
#include "messaging/SpecificMessages.h"
#include "messaging/UnknownMessages.h"
#include "platform/base/IxoLbServerInfo.h"
#include "platform/base/IxoSettings.h"
#include "platform/contacts/ContactsEngine.h"
#include "store/DataStore.h"
#include "support/ContinueOrGiveUp.h"
#include "support/Logging.h"

namespace IxoChatEngine {
namespace {

const QLatin1String testSourceKey("UnknowMsgSourceUid");

/// The envelope of an online message.
template <typename Response>
ChatMsgPtr messageOf(const Response &response, ChatMsgType type)
{
    const auto msg = std::make_shared<ChatMsg>();
    msg->setType(type);
    msg->setClusterID(clusterOf(response));
    // The JSON sits in GetChatMessage() for responses that have it and in GetOption() for the
    // others; the choice is made at compile time.
    msg->fromSvrJsonString(QString::fromStdString([&] {
        if constexpr (requires { response.GetChatMessage(); })
            return response.GetChatMessage();
        else
            return response.GetOption();
    }()));
    if constexpr (requires { response.GetTargetMemberUIDList(); }) {
        msg->setMentions(response.GetTargetMemberUIDList());
        msg->setIsMentionMe(mentionsCurrentUser(response.GetTargetMemberUIDList()));
    }
    // Set after the JSON is parsed, so from here on the envelope's values win over whatever the
    // parse wrote.
    msg->setSentStatus(SentStatus::Sent);
    msg->setMsgID(response.GetMsgID());
    msg->setTalkerUID(response.GetSourceUID());
    msg->setTime(response.GetTimestamp());
    msg->setQuoteMsgID(response.GetReplyMsgID());
    return msg;
}

/// The user whose attachments a test server treats as unknown; 0 for none.
quint64 testSourceUid()
{
    // Outside a test server the setting isn't even read. A value that is no number converts to 0
    // and so means none as well.
    if (!IxoLbServerInfo::isTestServer())
        return 0;
    return IxoSettings::instance(QString())->getBackgroundConfig(testSourceKey, 0).toULongLong();
}

} // namespace

OnlineReceiver::OnlineReceiver(ChatEngine &engine, DataStore &store, MessagePublisher &publisher,
                               MessageDecoder &decoder, SpecificMessages &fetch, AwaitingQuotes &awaiting,
                               SensitiveMarks &marks, const ReportViewer &viewer)
    : m_engine(engine),
      m_store(store),
      m_publisher(publisher),
      m_decoder(decoder),
      m_fetch(fetch),
      m_awaiting(awaiting),
      m_marks(marks),
      m_viewer(viewer)
{
}

void OnlineReceiver::onChatInGroup(const ChatInGroup::Response &response)
{
    processAfterQuote(messageOf(response, ChatMsgType::Text));
}

void OnlineReceiver::onRichTextChatMsg(const RichTextChatMsg::Response &response)
{
    const ChatMsgPtr msg = messageOf(response, ChatMsgType(response.GetType()));
    msg->encodeToExtra(ExtraKey::ContentID, QVariant::fromValue(response.GetContentID()));
    // A cluster of unknown type ends the message here, before it is stored.
    if (!msg->clusterID().isUnknowType())
        m_marks.storeMarked({msg}, [this, &msg] { publishRichText(msg); });
}

void OnlineReceiver::publishRichText(const ChatMsgPtr &msg)
{
    const std::optional<MessagePublisher::Stored> stored = storeForViewer(msg);
    if (!stored)
        return;
    m_publisher.announce(*stored);

    const ClusterID id = msg->clusterID();
    if (!ContactsEngine::instance()->getClusterInfo(id, false) && id.type() == ClusterType::Assistant)
        ContactsEngine::instance()->requestClusterSync(0);
    m_publisher.noticeUnlessMuted(msg);

    if (msg->type() == ChatMsgType::Notice) {
        const QString noticeContent = msg->decodeFromContent(ContentKey::NoticeContent, QString()).toString();
        const quint64 contentId = msg->decodeFromExtra(ExtraKey::ContentID, 0).toULongLong();
        qCInfo(lcMessaging) << "recv a cluster notice, contentID:" << contentId
                            << ", noticeContent:" << noticeContent;
        // An id of 0 is only logged; the reminder below still goes out with it.
        if (contentId == 0)
            qCInfo(lcMessaging) << "recv a cluster notice but contentid is 0, content:" << noticeContent;
        Q_EMIT m_engine.clusterNoticeRemind(noticeContent, contentId, id.id(), msg->talkerUID());
    }
    m_publisher.emitReceiveChatMsgSignal(msg, true);
}

void OnlineReceiver::onChatEmoteInGroup(const ChatEmoteInGroup::Response &response)
{
    const ChatMsgPtr msg = messageOf(response, ChatMsgType(response.GetType()));
    const auto [length, bytes] = response.GetData();
    // A deep copy, so the parse below gets writable memory that belongs to this call and not to
    // the response.
    QByteArray data(bytes, int(length));
    const quint64 testUid = testSourceUid();
    // With no test user, testUid is 0 and only the type check counts, so a talker of 0 doesn't
    // match.
    if (!ChatMsg::isValidType(msg->type()) || (testUid != 0 && msg->talkerUID() == testUid)) {
        // Recorded before the type is overwritten: the record keeps the type that the server sent
        // and the raw bytes, while the message goes on as Unknown.
        m_store.saveUnknownMsgs({makeUnknownRecord(*msg, msg->type(), UnknownMsgRecord::Source::Attachment,
                                                   MessageCode::Attachment, length, data.constData())});
        msg->setType(ChatMsgType::Unknown);
    }
    m_decoder.parseAttachMsgData(msg, length, data.data());
    processAfterQuote(msg);
}

std::optional<MessagePublisher::Stored> OnlineReceiver::storeForViewer(const ChatMsgPtr &msg)
{
    m_viewer.adjustMsgTypeForViewer(msg);
    if (msg->type() == ChatMsgType::HiddenOwnReport)
        return std::nullopt;
    // A hidden own report has left above and isn't stored here; a hidden lesson report is stored,
    // but the caller gets nothing and so stays silent.
    const MessagePublisher::Stored stored = m_publisher.store(msg);
    if (msg->type() == ChatMsgType::HiddenLessonReport)
        return std::nullopt;
    return stored;
}

void OnlineReceiver::processOnlineMessage(const ChatMsgPtr &msg)
{
    // The callback holds msg by reference, so it has to run before this call returns.
    m_marks.storeMarked({msg}, [this, &msg] { publishOnline(msg); });
}

void OnlineReceiver::publishOnline(const ChatMsgPtr &msg)
{
    const std::optional<MessagePublisher::Stored> stored = storeForViewer(msg);
    if (!stored)
        return;

    // Without a session there is nothing to announce, but the notice and the message signal still
    // follow.
    if (stored->session) {
        qCInfo(lcMessaging) << (stored->isNew
                                    ? "process online message, emit signal addSessions , clusterId:"
                                    : "process online message, emit signal updateSessions, clusterId:")
                            << msg->clusterID().id() << ", content : " << msg->content();
        m_publisher.announce(*stored);
    }
    m_publisher.noticeUnlessMuted(msg);
    m_publisher.emitReceiveChatMsgSignal(msg, msg->type() != ChatMsgType::MuteNotice);
}

void OnlineReceiver::processAfterQuote(const ChatMsgPtr &msg)
{
    ChatMsgPtr quoted;
    const quint64 quoteId = msg->quoteMsgID();
    if (quoteId == 0 || m_store.getChatMsgByMsgID(msg->clusterID(), quoteId, quoted)) {
        processOnlineMessage(msg);
        return;
    }
    m_awaiting.hold(msg);
    // The callback shares ownership of msg, since this function may return before the answer
    // comes. Messages that arrive meanwhile are not held behind this one and may be shown first.
    continueOrGiveUp(m_fetch.requestSpecificChatMsgs(msg->clusterID(), {quoteId}), &m_engine, [this, msg] {
        m_awaiting.release(msg);
        processOnlineMessage(msg);
    });
}

} // namespace IxoChatEngine
