/*
 * Ties the engine's parts together and gives them their clock. start() subscribes to the sources
 * and posts the start of two timers: the sweep tick checks the surveys and clears whatever is
 * overdue, and the forward tick looks for acknowledgements that timed out. stop() cuts the sources
 * first and ends the timers after that. init() resets the store, announces it, and leaves the rest
 * of the loading to a posted call.
 */
#include "engine/ChatEngineImpl.h"

#include "IxoChatEngine/ExamManager.h"
#include "IxoChatEngine/HomeworkManager.h"
#include "IxoChatEngine/SurveyManager.h"
#include "IxoChatEngine/TaskSyncManager.h"
#include "async/Post.h"
#include "listener/ListenHandle.h"
#include "platform/base/IxoBaseUtils.h"
#include "platform/contacts/ContactsEngine.h"
#include "platform/core/CoreEngine.h"
#include "platform/webproxy/FileTransferManager.h"
#include "platform/webproxy/FileUploadManager.h"
#include "support/Intervals.h"
#include "support/Logging.h"

namespace IxoChatEngine {

// The lambdas use m_members and m_incoming only when called, so neither may be called before those
// members are built.
ChatEngineImpl::ChatEngineImpl()
    : m_viewer([this](const ClusterID &id, quint64 uid) { return m_members.findClusterMemberInfo(id, uid); }),
      m_incoming(*this, m_store, m_outgoing.publisher, m_members, m_viewer),
      m_latestMessages(this, m_store, [this](const ClusterID &id, const std::vector<quint64> &msgIDs) {
          return m_incoming.fetch.requestSpecificChatMsgs(id, msgIDs);
      })
{
    m_sweepTimer.setInterval(intervals().sweep);
    connect(&m_sweepTimer, &QTimer::timeout, this, &ChatEngineImpl::onSweepTick);
    m_forwardTimer.setInterval(intervals().forwardTick);
    connect(&m_forwardTimer, &QTimer::timeout, this, &ChatEngineImpl::onForwardTick);
    connect(this, &ChatEngineImpl::innerTranslateMessage, this, &ChatEngineImpl::onInnerTranslateMessage);
    connect(this, &ChatEngineImpl::innerTranslateMessageInClass, this,
            &ChatEngineImpl::onInnerTranslateMessageInClass);
}

ChatEngineImpl::~ChatEngineImpl()
{
    // The members still exist here, as they are destroyed only after this body.
    m_outgoing.forwarder.stop();
    HomeworkManager::release();
    ExamManager::release();
    TaskSyncManager::release();
}

void ChatEngineImpl::start()
{
    // Started on their own thread: the thread that asked first may have no event loop to run them.
    ixo_async::post(this, [this] {
        m_sweepTimer.start();
        m_forwardTimer.start();
    });
    subscribeOutgoing();
    m_media.completion.connectToWebProxy(this);
    subscribeIncoming();
    m_classQueries.subscribe();
    m_sessionSync.connectToContacts();
    relayQuestionnaire();
}

void ChatEngineImpl::stop()
{
    endSubscriptions(this);
    FileTransferManager::instance()->disconnect(this);
    FileUploadManager::instance()->disconnect(this);
    ContactsEngine::instance()->disconnect(this);
    // disconnect(this) leaves connections whose receiver is another object, so m_sessionSync needs
    // a call of its own.
    ContactsEngine::instance()->disconnect(&m_sessionSync);
    SurveyManager::instance().disconnect(this);
    m_guard.end();
    // Here, on their own thread: a tick already due must not act after this last call.
    threadFinished();
    m_media.sharer.stop();
}

// The base constructor connects a method of this name to the thread's finished signal, and stop()
// calls it too, so it must bear a second call. Stopping a stopped QTimer does nothing.
void ChatEngineImpl::threadFinished()
{
    m_sweepTimer.stop();
    m_forwardTimer.stop();
    m_latestMessages.stop();
}

void ChatEngineImpl::relayQuestionnaire()
{
    const SurveyManager *survey = &SurveyManager::instance();
    const auto relayUnread = [this](const Sessions &sessions) { Q_EMIT updateSessions(sessions, true); };
    // With this as the context object, the lambda runs on this object's thread, and stop() can cut
    // it with disconnect(this).
    connect(survey, &SurveyManager::unreadCountChanged, this, relayUnread, Qt::QueuedConnection);
    connect(survey, &SurveyManager::showQuestionnaires, this, &ChatEngine::addSessions, Qt::QueuedConnection);
    connect(survey, &SurveyManager::hideQuestionnaires, this, &ChatEngine::deleteSessions,
            Qt::QueuedConnection);
}

void ChatEngineImpl::onSweepTick()
{
    SurveyManager::instance().check();
    onWaitThreadWorker();
}

void ChatEngineImpl::onWaitThreadWorker()
{
    m_outgoing.acks.failOverdueSends();
    m_incoming.events.dropOverdueRemovals();
    m_incoming.fetch.giveUpOverdueRequests();
}

void ChatEngineImpl::onForwardTick()
{
    m_outgoing.forwarder.checkAckTimeout();
}

void ChatEngineImpl::init()
{
    // The database claims the file that it opens, and says itself when it can't: then nothing is loaded.
    if (CoreEngine::instance()->getCurrentUid() == 0) {
        // Only a warning: the steps below run for uid 0 as well.
        qCWarning(lcEngine).noquote()
            << "nobody is signed in: the messages are kept as user 0's, in the data folder"
            << IxoBaseUtils::getServer2path();
    }
    m_store.reset();
    Q_EMIT initComplete();
    // Posted after the signal, so handlers connected directly to initComplete() have returned
    // before completeInit() runs.
    ixo_async::post(this, [this] { m_store.completeInit(); });
}

void ChatEngineImpl::request()
{
    m_sessionList.clearMentionRequests();
    m_held.resetSnapshotState();
}

// Stops the sweep only; the forward timer goes on. The call may return before the timer has
// stopped.
void ChatEngineImpl::stopWaitThreadWorker()
{
    // A timer may only be stopped from its own thread.
    ixo_async::post(&m_sweepTimer, [this] { m_sweepTimer.stop(); });
}

} // namespace IxoChatEngine
