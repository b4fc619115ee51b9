#include "messaging/SpecificMessages.h"

#include "messaging/MessageDecoder.h"
#include "messaging/MessagePublisher.h"
#include "messaging/ReportViewer.h"
#include "messaging/SensitiveMarks.h"
#include "messaging/SensitiveWarnings.h"
#include "messaging/ServerMessages.h"
#include "messaging/UnknownMessages.h"
#include "store/DataStore.h"
#include "store/ReportRules.h"
#include "support/Intervals.h"
#include "support/Logging.h"

namespace IxoChatEngine {

SpecificMessages::SpecificMessages(DataStore &store, MessagePublisher &publisher, MessageDecoder &decoder,
                                   SensitiveMarks &marks, const ReportViewer &viewer)
    : m_store(store),
      m_publisher(publisher),
      m_decoder(decoder),
      m_marks(marks),
      m_viewer(viewer)
{
}

ixo_async::Future<void> SpecificMessages::requestSpecificChatMsgs(const ClusterID &id,
                                                                  const std::vector<quint64> &specificMsgIds)
{
    const ixo_async::Promise<void> promise;
    const GetBatchSpecificChatMessage request(id.id(), quint16(id.type()), specificMsgIds);
    // Registered before it leaves: the answer may come at once.
    m_specificMsgPromises.with([&](auto &promises) {
        promises.emplace(request.GetSequence(), Pending{promise, Clock::now()});
    });
    request.send();
    return promise.getFuture();
}

void SpecificMessages::onResponseSpecificChatMsgs(const GetBatchSpecificChatMessage::Response &response)
{
    if (response.GetResponseCode() != ResponseCode::Success) {
        qCWarning(lcMessaging).nospace().noquote()
            << "response fault: " << responseCodeText(response.GetResponseCode())
            << ", cluster: " << response.GetClusterID();
        completeSpecificChatMsgRequest(response.GetSequence());
        return;
    }

    const ClusterID id = clusterOf(response);
    qCInfo(lcMessaging) << "reponse:  "
                        << " " << response.GetFragmentIndex() << " " << response.GetFragmentNum() << " "
                        << id.toString() << " " << m_store.getChatWithId().toString();

    std::vector<ChatMsgPtr> msgs;
    std::vector<UnknownMsgRecord> records;
    for (const GetBatchSpecificChatMessage::SuccessMsg &record : response.GetSuccessMsgList()) {
        ChatMsgPtr msg = messageOfRecord(id, record);
        m_decoder.deserializeMsgData(id, record.command, record.length, record.body, msg);
        if (!msg)
            continue;
        m_viewer.adjustMsgTypeForViewer(msg);
        if (!isIgnoredReportType(msg->type()))
            m_publisher.announceUpdate(m_store.updateSessionLastMsg(msg));

        if (msg->type() == ChatMsgType::SensitiveWarning && !keepsWarningInPage(readSensitiveInfo(*msg)))
            continue;
        msgs.push_back(msg);
        if (msg->type() == ChatMsgType::Unknown)
            records.push_back(makeUnknownRecord(*msg, ChatMsgType::Unknown, UnknownMsgRecord::Source::Record,
                                                record.command, record.length, record.body));
    }
    if (!records.empty())
        m_store.saveUnknownMsgs(records);
    m_marks.storeMarked(msgs, [&] { m_store.saveChatMsgs(msgs); });
    completeSpecificChatMsgRequest(response.GetSequence());
}

void SpecificMessages::completeSpecificChatMsgRequest(quint32 sequence)
{
    const std::optional<ixo_async::Promise<void>> promise =
        m_specificMsgPromises.with([sequence](auto &promises) -> std::optional<ixo_async::Promise<void>> {
            const auto found = promises.find(sequence);
            if (found == promises.end())
                return std::nullopt;
            ixo_async::Promise<void> taken = found->second.promise;
            promises.erase(found);
            return taken;
        });
    if (promise)
        promise->setValue();
}

void SpecificMessages::giveUpOverdueRequests()
{
    const Clock::time_point sentBefore = Clock::now() - intervals().fetchTimeout;
    const std::vector<ixo_async::Promise<void>> overdue = m_specificMsgPromises.with([&](auto &promises) {
        std::vector<ixo_async::Promise<void>> taken;
        std::erase_if(promises, [&](const auto &entry) {
            const bool isOverdue = entry.second.sentAt <= sentBefore;
            if (isOverdue)
                taken.push_back(entry.second.promise);
            return isOverdue;
        });
        return taken;
    });
    if (!overdue.empty())
        qCInfo(lcMessaging) << "gave up" << overdue.size() << "fetches of messages that had no answer";
    for (const ixo_async::Promise<void> &promise : overdue)
        promise.setValue();
}

} // namespace IxoChatEngine
