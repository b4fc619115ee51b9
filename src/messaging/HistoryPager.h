#pragma once

#include "platform/common/ChatMsg.h"
#include "platform/serverproxy/GroupChatMessages.h"
#include "support/Namespaces.h"

namespace IxoEngine {
class ChatEngine;
}

namespace IxoChatEngine {

class AwaitingQuotes;
class DataStore;
class MessageDecoder;
class ReportViewer;
class SensitiveMarks;
class SpecificMessages;

/// Pages through a cluster's history on the server, and stores what comes back. The listeners run on the
/// engine thread; requestChatMsg() on any.
class HistoryPager
{
public:
    HistoryPager(ChatEngine &engine, DataStore &store, MessageDecoder &decoder, SpecificMessages &fetch,
                 AwaitingQuotes &awaiting, SensitiveMarks &marks, const ReportViewer &viewer);

    /// Returns the key that responseChatMsgs() repeats.
    uint requestChatMsg(const ClusterID &id, quint64 msgID, uchar count, bool isIncludeSvrID, bool isForward);
    void onGetForwardChatInGroup(const GetForwardChatInGroup::Response &page);
    void onGetBackwardChatInGroup(const GetBackwardChatInGroup::Response &page);

    /// Stores one fragment of a page; after its last one, the open chat learns that the page is there.
    void processHistoryMessage(const ClusterID &id, const std::vector<ChatMsgPtr> &msgs,
                               bool hasSecondLevelMsg, uint finalMatchType, uint fragmentIndex,
                               uint fragmentNum, quint64 localMsgId, uchar expectedMsgNum, bool isForward,
                               bool isIncludeTarget, uint key);

private:
    /// Either direction's response: both carry the same getters.
    template <typename Page>
    void onPage(const Page &page, bool isForward);
    /// The quoted messages that neither the page nor the store holds.
    std::vector<quint64> missingQuotes(const ClusterID &id, const std::vector<ChatMsgPtr> &page,
                                       std::vector<quint64> quoted) const;
    /// Marks the messages that the warnings are about; those that are not stored are fetched, and marked once
    /// they are.
    void markWarnedMessages(const ClusterID &id, const std::vector<ChatMsgPtr> &warnings);
    /// The warned message, stored and sent by somebody else; else null.
    ChatMsgPtr othersStoredMessage(const ClusterID &id, quint64 msgID) const;

    ChatEngine &m_engine;
    DataStore &m_store;
    MessageDecoder &m_decoder;
    SpecificMessages &m_fetch;
    AwaitingQuotes &m_awaiting;
    SensitiveMarks &m_marks;
    const ReportViewer &m_viewer;
};

} // namespace IxoChatEngine
