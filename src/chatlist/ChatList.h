#pragma once

#include "chatlist/SortedSessions.h"

#include <QSet>

class ChatListDataWorker;

namespace IxoChatEngine {

class CourseLessons;

/// Decides what an add, an update or a removal does to the rows, and announces it with the worker's signals.
/// The rows are its own copies, and it never changes one that is listed.
class ChatList
{
public:
    ChatList(ChatListDataWorker &worker, const CourseLessons &lessons);

    const SortedSessions &rows() const { return m_sessions; }

    // These three announce nothing: the view reloads.
    void load(const Sessions &sessions);
    void sort();
    void clear();

    void add(const SessionPtr &session);
    /// Moves the row to its place, or brings it back after remove(). It never lists a new cluster.
    void update(const SessionPtr &session);

    // These do nothing for a cluster that is not listed.
    /// Reads the row's pinned state and lesson time again, and moves it to its place.
    void resort(const ClusterID &id);
    /// The same, but the row stays where it is.
    void updateSessionInPlace(const ClusterID &id);
    void setVisible(const ClusterID &id, bool visible);
    void remove(const ClusterID &id);

    void setDraft(const ClusterID &id, const QTextDocumentFragment &draft);

    void setShownSingle(const ClusterID &id, bool shown);
    bool isShownSingle(const ClusterID &id) const;

private:
    SessionPtr createWorkerSessionSnapshot(const Session &session) const;
    Row rowOf(SessionPtr snapshot) const;
    void replaceTemporaryTeacher(const ClusterID &id);
    void announce(const ChatListDataChange &change);

    ChatListDataWorker &m_worker;
    const CourseLessons &m_lessons;
    SortedSessions m_sessions;
    /// Holds no listed cluster.
    QSet<ClusterID> m_removedIds;
    QHash<ClusterID, ChatListDraft> m_drafts;
    QSet<ClusterID> m_showSingled;
    /// By the teacher's user id.
    QHash<quint64, ClusterID> m_tempSchoolTeacherIds;
};

} // namespace IxoChatEngine
