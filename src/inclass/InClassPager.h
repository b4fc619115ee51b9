#pragma once

#include "inclass/InClassHistory.h"

#include <QTimer>

#include <atomic>
#include <mutex>

namespace IxoChatEngine {

class ChatInClassMessageStore;

/// Pages through the history of one class at a time, and repeats a request for messages that reached the
/// server late. Requests come from any thread; replies and ticks run on the engine's.
class InClassPager
{
public:
    /// Replies come to the engine's thread, and not at all once the engine is gone.
    InClassPager(ChatInClassEngine &engine, ChatInClassMessageStore &store, const InClassFilter &filter);

    /// Remembers \a query in place of the last one, and sends it.
    void start(const InClassPageQuery &query, bool isGodClass, bool isCheckMsgHole);
    /// Sends \a query; its reply counts towards the remembered request.
    void send(const InClassPageQuery &query);
    /// The first live message bounds a request for the newest page: from there on the view is served live.
    void noteLiveMessage(quint64 classId, quint32 subId);

    void stopHoleChecks();
    void clearAllGetMsgRequest();
    /// On the engine's thread, as it ends.
    void stop();

    /// Runs while the remembered request has hole checks left; each tick should call onCheckMsgHoleWorker().
    QTimer &holeCheckTimer() { return m_holeCheckTimer; }
    void onCheckMsgHoleWorker();

private:
    struct ChatInClassMsgListRequest
    {
        InClassPageQuery query;
        ContactsInClassID listId;
        bool isForNewestPage = false;
        bool isCheckMsgHole = false;
        int holeChecksLeft = 0;
        int replyCounter = 0;
        bool hasSucceeded = false;
    };

    /// What a reply knows of its request.
    struct Ticket
    {
        InClassPageQuery query;
        quint64 generation;
    };

    void onChatListReply(const Ticket &ticket, const IxoNetworkResult &result);
    /// Counts and stores \a page, and returns the request as it then stands; nothing when the page is
    /// dropped.
    std::optional<ChatInClassMsgListRequest> acceptPage(const Ticket &ticket, InClassMessages &page,
                                                        bool succeeded);
    void syncChatInClassMsgList(const Ticket &ticket, InClassPage page, bool succeeded);

    /// A sub-group's main ids have gaps, so only another request can tell whether its page was the oldest.
    void detectingRequestChatMsgList(const ChatInClassMsgListRequest &request, quint32 oldestMainId);
    void onDetectingReply(const ContactsInClassID &listId, quint64 generation,
                          const IxoNetworkResult &result);

    /// Starts the timer anew or stops it, on its own thread, as the remembered request needs.
    void resetHoleCheckTimer();

    ChatInClassEngine &m_engine;
    ChatInClassMessageStore &m_store;
    const InClassFilter &m_filter;
    QTimer m_holeCheckTimer;

    /// Taken before the store's lock.
    std::mutex m_mutex;
    ChatInClassMsgListRequest m_requestInfo;
    /// Changes under the mutex, so that no page is stored once it has been cancelled.
    std::atomic<quint64> m_requestGeneration = 0;
};

} // namespace IxoChatEngine
