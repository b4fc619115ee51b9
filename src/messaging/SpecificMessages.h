#pragma once

#include "async/Future.h"
#include "platform/common/ChatMsg.h"
#include "platform/serverproxy/GroupChatMessages.h"
#include "support/Locked.h"
#include "support/Namespaces.h"

#include <chrono>
#include <map>

namespace IxoEngine {
class ChatEngine;
}

namespace IxoChatEngine {

class DataStore;
class MessageDecoder;
class MessagePublisher;
class ReportViewer;
class SensitiveMarks;

/// A message made from a record's envelope (a page's GetForwardChatInGroup::SuccessMsgInfo or a fetch's
/// GetBatchSpecificChatMessage::SuccessMsg), for the decoder to complete.
template <typename Record>
ChatMsgPtr messageOfRecord(const ClusterID &id, const Record &record)
{
    auto msg = std::make_shared<ChatMsg>();
    msg->setClusterID(id);
    msg->setSentStatus(SentStatus::Sent);
    msg->setMsgID(record.msgID);
    msg->setTalkerUID(record.talker);
    msg->setTime(quint32(record.time));
    return msg;
}

/// Fetches messages by id, for the work that needs them stored first. Any thread.
class SpecificMessages
{
public:
    SpecificMessages(DataStore &store, MessagePublisher &publisher, MessageDecoder &decoder,
                     SensitiveMarks &marks, const ReportViewer &viewer);

    /// Settled once the first answer has been stored, also when the server refused, or by
    /// giveUpOverdueRequests() when none came.
    ixo_async::Future<void> requestSpecificChatMsgs(const ClusterID &id,
                                                    const std::vector<quint64> &specificMsgIds);
    /// Stores what came, also after the request was given up. Engine thread.
    void onResponseSpecificChatMsgs(const GetBatchSpecificChatMessage::Response &response);
    /// Settles the requests that have waited intervals().fetchTimeout for an answer, as a refusal would, so
    /// that what waits on them goes on. A later answer is still stored, and a sensitive warning that waits
    /// for one of its messages still marks it. Engine thread.
    void giveUpOverdueRequests();

private:
    using Clock = std::chrono::steady_clock;

    struct Pending
    {
        ixo_async::Promise<void> promise;
        Clock::time_point sentAt;
    };

    void completeSpecificChatMsgRequest(quint32 sequence);

    DataStore &m_store;
    MessagePublisher &m_publisher;
    MessageDecoder &m_decoder;
    SensitiveMarks &m_marks;
    const ReportViewer &m_viewer;
    Locked<std::map<quint32, Pending>> m_specificMsgPromises;
};

} // namespace IxoChatEngine
