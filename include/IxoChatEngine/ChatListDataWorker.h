#pragma once

#include "IxoChatEngine/ChatListData.h"
#include "IxoChatEngine/Export.h"
#include "IxoChatEngine/SignalTypes.h"
#include "platform/common/ChatMsg.h"

#include <QMap>
#include <QObject>
#include <QTextDocumentFragment>

#include <functional>
#include <memory>
#include <tuple>
#include <vector>

/// Keeps the sorted chat list on a thread of its own and serves it to a virtualised view.
///
/// The order is: kind, pinned, next lesson, task, then the newest message or draft; of two rows whose newest
/// activity falls in the same second, the one with the greater cluster id comes first. A session that was
/// handed out never changes; a changed row is a new object.
///
/// The list has no lock. Functions marked "Any thread" carry the call over themselves; reach every other slot
/// through a queued connection or invocation. One called straight from another thread all the same is carried
/// over too, with a warning that names it, once for each slot; a slot that returns a value then blocks its
/// caller until the worker answers, and answers -1 or no rows if the worker's thread runs no event loop or
/// ends first. Signals are emitted on the worker's thread.
class IXO_CHAT_EXPORT ChatListDataWorker : public QObject
{
    Q_OBJECT

public:
    using ChatMsgPtr = IxoEngine::ChatMsgPtr;
    using ClusterID = IxoEngine::ClusterID;
    using Sessions = IxoEngine::Sessions;

    /// The worker; the first call makes it and its thread. Invoke checkSourceDataComplete() next. Construct
    /// the QCoreApplication first: without one the first call stops the process with a message that says so.
    static ChatListDataWorker *instance();
    /// Ends the thread, on which the worker is destroyed. Waits five seconds at most; a thread that takes
    /// longer cleans up by itself. Call this before ChatEngine::release().
    static void release();

    /// A worker on the calling thread, empty and connected to nothing.
    explicit ChatListDataWorker(QObject *parent = nullptr);
    ~ChatListDataWorker() override;

    /// Any thread. Sorts the chat by the time of this call and emits draftStateChanged(), unless the plain
    /// text is as before.
    void setDraft(const ClusterID &id, const QTextDocumentFragment &draft);
    /// Any thread. Calls \a callback on \a context's thread with the first \a maxCount rows (all, unless it
    /// is positive), or never if \a context is destroyed first.
    void getSortedSessions(int maxCount, std::function<void(const Sessions &)> callback, QObject *context);

Q_SIGNALS:
    /// One row changed. These records alone keep a view's copy of the list right.
    void dataChanged(const ChatListDataChange &change);
    /// Answers requestDataRange(), with the range as it was asked for.
    void rangeDataReady(const ChatListDataRange &range, const Sessions &sessions);
    /// Answers getTotalCount().
    void totalCountReady(int totalCount);
    /// Answers sortData(): reload the rows. \a selectedId is empty unless the selection is listed.
    void sortFinished(int totalCount, const ClusterID &selectedId);
    /// Answers findSessionPosition(); -1 when the chat is not listed.
    void sessionPositionFound(const ClusterID &clusterId, int position);
    /// The list was loaded or emptied: reload the rows.
    void dataInitialized(int totalCount);
    /// Never emitted: a load is one step.
    void initProgress(int current, int total);
    /// Follows the dataChanged() of an update or a move, but not that of hiding or showing.
    void sessionUpdated(const ClusterID &clusterId, int oldIndex, int newIndex);
    /// Follows the dataChanged() of an insertion.
    void sessionAdded(const ClusterID &clusterId, int position);
    /// Follows the dataChanged() of a removal.
    void sessionRemoved(const ClusterID &clusterId, int position);
    /// The preview of this message must close; \a tip says why.
    void previewFileClosed(const ChatMsgPtr &msgPtr, const QString &tip);
    /// Answers updateAuxiliaryData(), and follows every change of a course's lessons.
    void auxiliaryDataUpdated(const QMap<ClusterID, SessionAuxiliaryData> &data);
    /// A real single chat took the place of a temporary school-teacher session.
    void resetRight(const ClusterID &oldId, const ClusterID &newId);
    /// onPollUnread() found no chat to open.
    void scrollToTop();
    /// Answers setDraft().
    void draftStateChanged(const ClusterID &clusterId, bool hasDraft);

public Q_SLOTS:
    /// Follows the chat engine, contacts, avatars, chat windows and questionnaire. The load that
    /// checkSourceDataComplete() leads to calls this before it reads the sessions, so a host need not. Only
    /// the first call counts.
    void initializeConnections();
    /// Loads the chat engine's sessions now if the contacts are synchronised, else whenever they have been.
    void checkSourceDataComplete();
    /// Follows the course engine's course and lesson events. Only the first call counts.
    void initCourseSignalConnect();
    /// Builds the course rows now if the course snapshot is complete, else whenever it has been completed.
    void checkCourseSnapshotCompleted();
    /// Brings the course rows and their lessons in line with the course snapshot.
    void onCourseSnapshotCompleted();
    /// Replaces the rows with copies of these and emits dataInitialized(). Adds the guidance and
    /// questionnaire rows unless "userGuidance" is set, then the course rows unless "closeChatClassEntry" is.
    void initData(const Sessions &initialSessions);
    /// Sorts all rows again and emits sortFinished(), without change records.
    void sortData(const ChatListSortRequest &request);

    /// Any thread. Lists the sessions, or updates and shows those that are listed. Chats that are open in a
    /// window of their own are skipped.
    void addSessions(const Sessions &sessions);
    /// Marks the rows invisible. They stay in the list.
    void hideSessions(const Sessions &sessions);
    /// Marks the rows visible.
    void showSessions(const Sessions &sessions);
    /// Takes the rows out, until an add or an update brings them back.
    void removeSessions(const Sessions &sessions);
    /// Replaces the rows and moves them to their places. Sessions that were never listed are ignored.
    void updateSessions(const Sessions &sessions);

    /// Moves the rows whose pinned state has changed, and has the others redrawn.
    void onUpdateContactsInfo(const std::vector<ClusterID> &clusters);
    /// Clears the chat's pinned and muted flags and moves its row.
    void onDelFriend(const ClusterID &clusterId);
    /// Has the row redrawn.
    void onUpdateClusterMemberNicknames(const ClusterID &id, const std::vector<quint64> &members);
    /// Has the rows of the single chats with these users redrawn.
    void onUserAvatarChanged(const std::vector<quint64> &users);
    /// Has the rows redrawn.
    void onClusterAvatarChanged(const std::vector<ClusterID> &clusters);

    /// Any thread. Emits rangeDataReady() with the rows of \a range that exist; none for a negative start.
    void requestDataRange(const ChatListDataRange &range);
    /// Emits totalCountReady().
    void getTotalCount();
    /// Any thread. Emits sessionPositionFound() and calls \a callback on \a context's thread with the same
    /// position, unless \a context is destroyed first.
    void findSessionPosition(const ClusterID &clusterId, std::function<void(int)> callback, QObject *context);
    /// Drops all rows and drafts and emits dataInitialized(0).
    void clearAllChatMessages();
    /// Any thread. Marks the row invisible.
    void hideSchoolTeacherSession(const ClusterID &clusterId);
    /// Any thread. Emits auxiliaryDataUpdated() for these chats, unless there are none.
    void updateAuxiliaryData(const QList<ClusterID> &clusterIds);

    /// Emits previewFileClosed() with the tip for a recalled message. Refuses a null message: emits nothing.
    void handleUndoChatMsg(const ChatMsgPtr &msgPtr);
    /// Emits previewFileClosed() with the tip for a blocked message. Refuses a null message: emits nothing.
    void handleShieldingChatMsg(const ChatMsgPtr &msgPtr);
    /// Any thread. Opens the topmost unread chat that is not muted, through ImSignalObject::chatWith(), or
    /// emits scrollToTop().
    void onPollUnread();

    /// Lists the course if it has lessons.
    void onCourseAdded(qulonglong schoolId, qulonglong courseId);
    /// Removes the course's row, unless the chat engine holds a session for it.
    void onRemoveCourse(qulonglong schoolId, qulonglong courseId);
    /// Calls onLessonChanged() for a lesson whose attributes ask for it.
    void onLessonTick(qulonglong schoolId, qulonglong courseId, qulonglong lessonId);
    /// Reads the course's lessons again and adds, moves or removes its row. Tells the course engine when the
    /// lesson is not among them.
    void onLessonChanged(qulonglong schoolId, qulonglong courseId, qulonglong lessonId);
    /// The same, once for each course of these (school, course, lesson) ids.
    void onLessonsChanged(const std::vector<std::tuple<quint64, quint64, quint64>> &lessons);
    /// Has the course's row redrawn. The host connects this.
    void onInClassroomCountChanged(qulonglong schoolId, qulonglong courseId, qulonglong lessonId,
                                   uint inClassroom, uint total);
    /// Code 2 disables the lesson and any other enables it; a change has the row redrawn. The host connects
    /// this.
    void onStartupClassroom(qulonglong courseId, qulonglong classroomId, uint code);

private Q_SLOTS:
    void setDraftImpl(const ClusterID &id, const QTextDocumentFragment &draft);
    void hideSchoolTeacherSessionImpl(const ClusterID &clusterId);
    void addSessionsImpl(const Sessions &sessions);
    int findSessionPositionImpl(const ClusterID &clusterId);
    void requestDataRangeImpl(const ChatListDataRange &range);
    void updateAuxiliaryDataImpl(const QList<ClusterID> &clusterIds);
    void onPollUnreadImpl();
    Sessions getSortedSessionsImpl(int maxCount);

private:
    struct Private;
    const std::unique_ptr<Private> d;
};
