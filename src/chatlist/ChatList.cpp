#include "chatlist/ChatList.h"

#include "IxoChatEngine/ChatListDataWorker.h"
#include "chatlist/ClusterFacts.h"
#include "chatlist/CourseLessons.h"
#include "chatlist/LessonRules.h"

#include <QDateTime>

#include <algorithm>

namespace IxoChatEngine {

ChatList::ChatList(ChatListDataWorker &worker, const CourseLessons &lessons)
    : m_worker(worker),
      m_lessons(lessons)
{
}

void ChatList::load(const Sessions &sessions)
{
    std::vector<Row> rows;
    rows.reserve(sessions.size());
    for (const SessionPtr &session : sessions) {
        if (!session)
            continue;
        rows.push_back(rowOf(createWorkerSessionSnapshot(*session)));
        m_removedIds.remove(rows.back().key.id);
    }
    m_sessions.assign(std::move(rows));
}

void ChatList::sort()
{
    std::vector<Row> rows;
    rows.reserve(m_sessions.size());
    for (const SessionPtr &session : m_sessions.all())
        rows.push_back(rowOf(session));
    m_sessions.assign(std::move(rows));
}

void ChatList::clear()
{
    m_sessions.assign({});
    m_drafts.clear();
}

void ChatList::add(const SessionPtr &session)
{
    if (!session)
        return;

    SessionPtr snapshot = createWorkerSessionSnapshot(*session);
    const ClusterID id = snapshot->clusterID();
    if (id.type() == ClusterType::SingleTarget)
        m_tempSchoolTeacherIds.insert(id.id(), id);
    else
        replaceTemporaryTeacher(id);

    if (m_showSingled.contains(id))
        return;
    // A removed row comes back as it is.
    if (!m_removedIds.remove(id))
        snapshot->setIsVisible(true);
    announce(m_sessions.place(rowOf(std::move(snapshot))));
}

void ChatList::update(const SessionPtr &session)
{
    if (!session)
        return;
    const ClusterID id = session->clusterID();
    if (m_sessions.contains(id) || m_removedIds.remove(id))
        announce(m_sessions.place(rowOf(createWorkerSessionSnapshot(*session))));
}

void ChatList::resort(const ClusterID &id)
{
    update(m_sessions.findSession(id));
}

void ChatList::updateSessionInPlace(const ClusterID &id)
{
    if (const SessionPtr listed = m_sessions.findSession(id))
        announce(m_sessions.replace(createWorkerSessionSnapshot(*listed)));
}

void ChatList::setVisible(const ClusterID &id, bool visible)
{
    const SessionPtr listed = m_sessions.findSession(id);
    if (!listed)
        return;
    const auto copy = std::make_shared<Session>(*listed);
    copy->setIsVisible(visible);
    Q_EMIT m_worker.dataChanged(m_sessions.replace(copy));
}

void ChatList::remove(const ClusterID &id)
{
    if (!m_sessions.contains(id))
        return;
    m_removedIds.insert(id);
    announce(m_sessions.remove(id));
}

void ChatList::setDraft(const ClusterID &id, const QTextDocumentFragment &draft)
{
    if (draft.toPlainText() == m_drafts.value(id).fragment.toPlainText())
        return;
    m_drafts.insert(id, {quint32(QDateTime::currentSecsSinceEpoch()), draft});
    resort(id);
    Q_EMIT m_worker.draftStateChanged(id, !draft.isEmpty());
}

void ChatList::setShownSingle(const ClusterID &id, bool shown)
{
    if (shown)
        m_showSingled.insert(id);
    else
        m_showSingled.remove(id);
}

bool ChatList::isShownSingle(const ClusterID &id) const
{
    if (id.type() != ClusterType::SingleLesson)
        return m_showSingled.contains(id);
    // The window may be open under the id of the course's chat, which has another type.
    return std::any_of(m_showSingled.begin(), m_showSingled.end(),
                       [&id](const ClusterID &shown) { return shown.id() == id.id(); });
}

SessionPtr ChatList::createWorkerSessionSnapshot(const Session &session) const
{
    auto snapshot = std::make_shared<Session>(session);
    const ClusterID id = snapshot->clusterID();
    if (const auto config = userConfigOf(id))
        snapshot->setIsTop(config->isMsgTop());
    snapshot->setHelpTime(quint32(firstStartTime(m_lessons.recent(id))));
    return snapshot;
}

Row ChatList::rowOf(SessionPtr snapshot) const
{
    const SortKey key = sortKeyOf(*snapshot, m_drafts.value(snapshot->clusterID()));
    return {key, std::move(snapshot)};
}

void ChatList::replaceTemporaryTeacher(const ClusterID &id)
{
    const auto peer = peerOf(id);
    if (!peer || !m_tempSchoolTeacherIds.contains(*peer))
        return;
    const ClusterID temporary = m_tempSchoolTeacherIds.take(*peer);
    remove(temporary);
    Q_EMIT m_worker.resetRight(temporary, id);
}

void ChatList::announce(const ChatListDataChange &change)
{
    Q_EMIT m_worker.dataChanged(change);
    switch (change.type) {
    case ChatListDataChange::Added:
        Q_EMIT m_worker.sessionAdded(change.clusterId, change.toIndex);
        break;
    case ChatListDataChange::Removed:
        Q_EMIT m_worker.sessionRemoved(change.clusterId, change.fromIndex);
        break;
    case ChatListDataChange::Updated:
    case ChatListDataChange::Moved:
        Q_EMIT m_worker.sessionUpdated(change.clusterId, change.fromIndex, change.toIndex);
        break;
    }
}

} // namespace IxoChatEngine
