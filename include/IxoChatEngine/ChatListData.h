#pragma once

#include "IxoChatEngine/SignalTypes.h"
#include "platform/course/Snapshot.h"

#include <QMetaType>
#include <QSet>

/// The rows that a view asks for.
struct ChatListDataRange
{
    int startIndex = 0;
    int count = 0;
    /// The view's own mark; it comes back unchanged.
    bool isPreload = false;
};

/// What happened to one row. A view applies a move by taking the row out at fromIndex and then inserting it
/// at toIndex.
struct ChatListDataChange
{
    enum Type : qint32 {
        Added,
        Removed,
        Updated,
        Moved
    };

    Type type = Added;
    /// The row's index before the change; -1 when it was added.
    int fromIndex = -1;
    /// The row's index after the change; -1 when it was removed.
    int toIndex = -1;
    /// The row as it is listed now, or as it was when it was removed.
    IxoEngine::SessionPtr session;
    /// The number of rows after the change.
    int totalCount = 0;
    IxoEngine::ClusterID clusterId;
};

/// The view's selection, which it wants to find again after a full sort.
struct ChatListSortRequest
{
    bool hasSelection = false;
    IxoEngine::ClusterID selectedId;
};

/// What a view needs, beside the session, to draw a course's row.
struct SessionAuxiliaryData
{
    /// The valid lessons that start within a day, or all valid ones of a single-lesson course.
    QVector<QSharedPointer<IxoEngine::SnapshotLesson>> lessons;
    /// The chat is open in a window of its own.
    bool isShowSingled = false;
    /// The lessons whose classroom refused to start.
    QSet<quint64> disabledLessonIds;
};

Q_DECLARE_METATYPE(ChatListDataRange)
Q_DECLARE_METATYPE(ChatListDataChange)
Q_DECLARE_METATYPE(ChatListSortRequest)
Q_DECLARE_METATYPE(SessionAuxiliaryData)
