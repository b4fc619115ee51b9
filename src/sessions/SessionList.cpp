#include "sessions/SessionList.h"

#include "IxoChatEngine/ChatEngine.h"
#include "IxoChatEngine/SurveyManager.h"
#include "messaging/ReportViewer.h"
#include "platform/serverproxy/GroupChatRequests.h"
#include "store/DataStore.h"
#include "store/ReportRules.h"
#include "store/UnreadRule.h"
#include "support/ContinueOrGiveUp.h"
#include "support/Logging.h"

#include <algorithm>

namespace IxoChatEngine {

namespace {

void logProjection(const Session &raw, const Session &view)
{
    qCInfo(lcSessions) << "[IM_UNREAD_DIAG] list-projection" << raw.clusterID().toString()
                       << "rawUnread:" << raw.unreadCount() << "rawType:" << int(raw.msgType())
                       << "rawTime:" << raw.msgTime() << "viewUnread:" << view.unreadCount()
                       << "viewType:" << int(view.msgType()) << "viewTime:" << view.msgTime()
                       << "viewMsgId:" << view.msgID();
}

} // namespace

SessionList::SessionList(ChatEngine &engine, DataStore &store, const ReportViewer &viewer)
    : m_engine(engine),
      m_store(store),
      m_viewer(viewer)
{
}

Sessions SessionList::getSessions() const
{
    Sessions copies = m_store.getVisibleSessions();
    const bool isDiagnosed = unreadDiagnosticsEnabled();
    for (const SessionPtr &copy : copies) {
        const auto raw = isDiagnosed && copy->unreadCount() != 0 ? std::make_unique<Session>(*copy) : nullptr;
        projectForViewer(copy);
        if (raw)
            logProjection(*raw, *copy);
    }
    return copies;
}

void SessionList::projectForViewer(const SessionPtr &copy) const
{
    m_viewer.adjustSessionTypeForViewer(copy);
    if (isIgnoredReportType(copy->msgType()))
        mergeReportSnapshotSession(*copy, *copy, fallbackPreview(*copy));
}

ChatMsgPtr SessionList::fallbackPreview(const Session &session) const
{
    std::vector<ChatMsgPtr> msgs;
    m_store.queryChatMsgs(session.clusterID(), msgs, fallbackPreviewDepth, session.msgID());
    const auto found = std::find_if(msgs.rbegin(), msgs.rend(), [this](const ChatMsgPtr &msg) {
        m_viewer.adjustMsgTypeForViewer(msg);
        return msg && !msg->isDeleted() && !msg->isIgnore();
    });
    return found == msgs.rend() ? nullptr : *found;
}

int SessionList::getAllUnreadCount() const
{
    const SessionPtr questionnaire = SurveyManager::instance().session();
    return countAsInt(m_store.getAllUnreadCount() + (questionnaire ? questionnaire->unreadCount() : 0));
}

void SessionList::hideSession(const ClusterID &id)
{
    qCInfo(lcSessions) << "hide Session, clusterId:" << id.id();
    continueOrGiveUp(m_store.hideSession(id), &m_engine, [this, id] { processHideSession(id); });
}

void SessionList::processHideSession(const ClusterID &id)
{
    // A message that came meanwhile has shown the session again, and is still unread.
    const SessionPtr session = m_store.findSession(id);
    if (!session || session->isVisible())
        return;

    qCInfo(lcSessions) << "hide Session, emit deleteSessions signal, session:" << id.id()
                       << session->msgContent();
    updateSvrIndex(id, session->msgID());
    Q_EMIT m_engine.deleteSessions({session});
}

void SessionList::updateSvrIndex(const ClusterID &id, quint64 msgID)
{
    const SessionPtr session = m_store.findSession(id);
    if (!session)
        return;
    const quint64 cursor = session->svrIndex();
    const quint64 lastID = session->msgID();
    if (cursor >= msgID && cursor <= lastID)
        return;

    const quint64 readID = std::min(msgID, lastID);
    SetGroupMsgPersonalReadCursor(id.id(), quint16(id.type()), readID).send();
    m_store.updateSvrIndex(id, readID);
}

void SessionList::updateUnreadCount(const ClusterID &id, uint count)
{
    announceChange(m_store.updateUnreadCount(id, count));
}

void SessionList::setIsMentionMe(const ClusterID &id, bool isMentionMe)
{
    announceChange(m_store.setIsMentionMe(id, isMentionMe));
}

void SessionList::announceChange(const SessionPtr &session)
{
    if (session)
        Q_EMIT m_engine.updateSessions({session}, true);
}

void SessionList::requestMentions(const ClusterID &id, quint64 msgIDIndex)
{
    if (m_mentionRequestedClusters.with([&](auto &asked) { return asked.insert(id).second; })) {
        GetGroupATMsgIDList(id.id(), quint16(id.type())).send();
        return;
    }
    std::vector<quint64> mentions;
    m_store.queryMentions(id, msgIDIndex, mentions);
    Q_EMIT m_engine.responseMentions(id, mentions);
}

void SessionList::clearMentionRequests()
{
    m_mentionRequestedClusters.set({});
}

} // namespace IxoChatEngine
