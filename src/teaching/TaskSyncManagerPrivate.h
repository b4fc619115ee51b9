#pragma once

#include "IxoChatEngine/TaskSyncManager.h"
#include "support/Locked.h"
#include "teaching/TaskDatabase.h"

#include <atomic>

class TaskSyncManagerPrivate
{
public:
    using TaskKind = IxoChatEngine::TaskKind;

    static TaskSyncManagerPrivate &of(TaskSyncManager *manager) { return *manager->d; }

    /// Opens the signed-in user's database.
    explicit TaskSyncManagerPrivate(const QString &passphrase);

    void stampRequest(TaskKind kind, quint64 courseId);
    /// Whether that side requested \a cluster itself so shortly before \a now that it has the news already.
    bool wasJustRequested(TaskKind kind, const IxoEngine::ClusterID &cluster, qint64 now) const;

    IxoChatEngine::TaskDatabase database;
    /// TaskSyncManager::SyncType bits.
    std::atomic<quint32> syncState = 0;

private:
    /// In seconds of server time.
    using RequestTimes = std::map<std::pair<TaskKind, IxoEngine::ClusterID>, qint64>;

    IxoChatEngine::Locked<RequestTimes> m_requestTimeTags;
};
