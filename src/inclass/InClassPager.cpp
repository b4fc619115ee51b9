/*
 * Fetches pages of a class's history and repeats the request to pick up latecomers. start()
 * remembers a request and sends it; each reply passes onChatListReply(), is checked, counted and
 * stored by acceptPage(), and is then told to the engine by syncChatInClassMsgList(). Replies can
 * arrive after the request was cancelled or replaced, so each carries a ticket that is compared
 * with the generation and the remembered query. The last repeat, or an extra request for a
 * sub-group, settles whether the history has been read to its start.
 */
#include "inclass/InClassPager.h"

#include "IxoChatEngine/ChatInClassEngine.h"
#include "async/Post.h"
#include "inclass/ChatInClassMessageStore.h"
#include "support/Intervals.h"
#include "support/Logging.h"

#include <algorithm>
#include <limits>

namespace IxoChatEngine {

namespace {

constexpr int holeCheckRepeats = 5;
constexpr quint8 detectingPageSize = 30;

} // namespace

InClassPager::InClassPager(ChatInClassEngine &engine, ChatInClassMessageStore &store,
                           const InClassFilter &filter)
    : m_engine(engine),
      m_store(store),
      m_filter(filter),
      m_holeCheckTimer(&engine)
{
    m_holeCheckTimer.setInterval(intervals().holeCheck);
}

void InClassPager::start(const InClassPageQuery &query, bool isGodClass, bool isCheckMsgHole)
{
    {
        const std::lock_guard lock(m_mutex);
        // The whole record is replaced, which also sets the reply counter and the success mark
        // back for the new request.
        m_requestInfo = {.query = query,
                         .listId = isGodClass ? combinedListId : query.id,
                         .isForNewestPage = query.lastMsgId == 0,
                         .isCheckMsgHole = isCheckMsgHole,
                         .holeChecksLeft = isCheckMsgHole ? holeCheckRepeats : 0};
    }
    resetHoleCheckTimer();
    send(query);
}

void InClassPager::send(const InClassPageQuery &query)
{
    // The ticket keeps the query as it was sent. noteLiveMessage() may change the remembered one
    // meanwhile, and acceptPage() needs both to notice that.
    const Ticket ticket{query, m_requestGeneration};
    requestInClassPage(query, &m_engine,
                       [this, ticket](const IxoNetworkResult &result) { onChatListReply(ticket, result); });
}

void InClassPager::noteLiveMessage(quint64 classId, quint32 subId)
{
    const std::lock_guard lock(m_mutex);
    InClassPageQuery &query = m_requestInfo.query;
    // The first live message sets the bound and later ones find it set: after 120, a 121 changes
    // nothing.
    if (query.id.id() == classId && query.lastMsgId == 0)
        query.lastMsgId = subId;
}

void InClassPager::stopHoleChecks()
{
    {
        const std::lock_guard lock(m_mutex);
        m_requestInfo.holeChecksLeft = 0;
    }
    resetHoleCheckTimer();
}

void InClassPager::clearAllGetMsgRequest()
{
    // Called before the lock is taken, since it locks the same mutex, which isn't recursive.
    stopHoleChecks();
    const std::lock_guard lock(m_mutex);
    ++m_requestGeneration;
}

void InClassPager::stop()
{
    clearAllGetMsgRequest();
    // Stopped directly as well, because the stop that was posted may not get its turn while the
    // engine ends.
    m_holeCheckTimer.stop();
}

void InClassPager::onChatListReply(const Ticket &ticket, const IxoNetworkResult &result)
{
    // An early look without the lock, which spares a cancelled reply the reading and the writing
    // of thumbnails. acceptPage() asks again under the lock, as the generation may change in
    // between.
    if (ticket.generation != m_requestGeneration) {
        qCInfo(lcInClass) << "getChatInClassMsgList response discarded, request generation changed";
        return;
    }
    const std::optional<QJsonArray> records = inClassRecordsOf(result);
    // A failed request goes on as an empty page, so that it still counts as a reply and the view
    // still gets its answer.
    syncChatInClassMsgList(ticket, records ? readInClassPage(*records, m_filter) : InClassPage(),
                           records.has_value());
}

std::optional<InClassPager::ChatInClassMsgListRequest>
InClassPager::acceptPage(const Ticket &ticket, InClassMessages &page, bool succeeded)
{
    const std::lock_guard lock(m_mutex);
    // start() leaves the generation as it is, so a reply for a class that was left since is known
    // by its id.
    if (ticket.generation != m_requestGeneration || ticket.query.id != m_requestInfo.query.id) {
        qCInfo(lcInClass) << "getChatInClassMsgList response discarded, request changed";
        return std::nullopt;
    }

    const quint32 lastMsgId = m_requestInfo.query.lastMsgId;
    // A live message has overtaken the reply: the view has it already, and gets what follows it live.
    if (lastMsgId != 0 && ticket.query.lastMsgId == 0 && m_requestInfo.isForNewestPage) {
        // With a page of 101 to 130 and a first live message 128, the messages 128 to 130 go and
        // the page ends at 127.
        while (!page.isEmpty() && page.last()->mainId() >= lastMsgId)
            page.removeLast();
    }
    if (lastMsgId != 0 && !page.isEmpty() && page.last()->mainId() > lastMsgId) {
        qCInfo(lcInClass) << "msgList.back()->mainId() > m_requestInfo.lastMsgId"
                          << "mainId:" << page.last()->mainId() << "lastMsgId:" << lastMsgId;
        return std::nullopt;
    }

    ++m_requestInfo.replyCounter;
    m_requestInfo.hasSucceeded |= succeeded;
    // Stored under the lock, so that a cancellation comes either before the check above or after
    // the page is in. The copy returned lets the caller go on without the lock.
    m_store.mergeMessageList(m_requestInfo.listId, page, lastMsgId, m_requestInfo.replyCounter == 1);
    return m_requestInfo;
}

void InClassPager::syncChatInClassMsgList(const Ticket &ticket, InClassPage page, bool succeeded)
{
    qCInfo(lcInClass) << "sync msg list, msgList size:" << page.messages.size();
    const auto request = acceptPage(ticket, page.messages, succeeded);
    if (!request)
        return;

    const InClassPageQuery &query = request->query;
    // An empty page has no oldest message. The highest number stands in for it, so that it doesn't
    // pass for the start of the history.
    const quint32 oldest =
        page.messages.isEmpty() ? std::numeric_limits<quint32>::max() : page.messages.first()->mainId();
    const bool reachesStart = oldest <= ChatInClassMessageStore::firstMainId;
    // The first reply and five repeats make six; by then latecomers have had their chance. If all
    // six failed, the empty pages prove nothing. Otherwise the history is complete when this page
    // reaches the first id, or when fewer ids lie before the bound than a page takes: a bound of
    // 12 with a count of 20.
    if (request->replyCounter == 1 + holeCheckRepeats) {
        if (request->hasSucceeded
            && (reachesStart || (query.lastMsgId != 0 && query.lastMsgId < query.count)))
            m_store.setGetAll(request->listId, true);
        stopHoleChecks();
    }

    const bool isFirstReply = request->replyCounter == 1;
    if (isFirstReply && query.id.groupId() != 0 && !reachesStart)
        detectingRequestChatMsgList(*request, oldest);

    // Last, since a receiver may start the next request from it.
    Q_EMIT m_engine.replyChatInClassMsgList(request->listId, page.messages, query.lastMsgId, query.count,
                                            page.delCount, isFirstReply,
                                            isFirstReply && request->isCheckMsgHole);
}

void InClassPager::detectingRequestChatMsgList(const ChatInClassMsgListRequest &request, quint32 oldestMainId)
{
    InClassPageQuery query = request.query;
    // After an empty first page this is the highest number, so the request then covers the newest
    // messages.
    query.lastMsgId = oldestMainId;
    query.count = detectingPageSize;
    // The reply goes to a handler of its own: it is neither counted nor stored, and just tells
    // whether older messages exist.
    requestInClassPage(query, &m_engine,
                       [this, listId = request.listId, generation = m_requestGeneration.load()](
                           const IxoNetworkResult &result) { onDetectingReply(listId, generation, result); });
}

void InClassPager::onDetectingReply(const ContactsInClassID &listId, quint64 generation,
                                    const IxoNetworkResult &result)
{
    if (generation != m_requestGeneration) {
        qCInfo(lcInClass) << "detectingRequestChatMsgList response discarded, request generation changed";
        return;
    }
    const std::optional<QJsonArray> records = inClassRecordsOf(result);
    // True for an empty reply too, since all_of finds nothing against it. A failed request has no
    // records and leaves the question open.
    if (records && std::all_of(records->begin(), records->end(), isInClassCommand)) {
        m_store.setGetAll(listId, true);
        Q_EMIT m_engine.pulledAllMsg(listId);
    }
}

void InClassPager::onCheckMsgHoleWorker()
{
    std::unique_lock lock(m_mutex);
    // A tick may already be under way when the checks are stopped; without this the count would
    // drop below zero.
    if (m_requestInfo.holeChecksLeft == 0)
        return;
    if (--m_requestInfo.holeChecksLeft == 0)
        m_holeCheckTimer.stop();
    // Taken from the remembered request, so a repeat carries the bound that a live message has set
    // since. The copy is made under the lock and sent after it.
    const InClassPageQuery query = m_requestInfo.query;
    lock.unlock();
    send(query);
}

void InClassPager::resetHoleCheckTimer()
{
    // The count is read when the step runs, not when it is posted, so the last of several steps
    // sees the latest request. Starting a running QTimer begins its interval again.
    ixo_async::post(&m_engine, [this] {
        const std::lock_guard lock(m_mutex);
        if (m_requestInfo.holeChecksLeft > 0)
            m_holeCheckTimer.start();
        else
            m_holeCheckTimer.stop();
    });
}

} // namespace IxoChatEngine
