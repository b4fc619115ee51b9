#pragma once

#include "async/Future.h"
#include "platform/common/Session.h"
#include "support/Namespaces.h"

#include <QList>
#include <QTimer>

#include <functional>
#include <list>
#include <map>
#include <set>

namespace IxoChatEngine {

class DataStore;

/// Fetches the last message of sessions that know only its id, a few at each tick, and the one asked for last
/// first: that is what the user has just scrolled to. All its state belongs to its parent's thread.
class LatestMessageQueue : public QObject
{
public:
    /// Asks the server for messages; settled once the answer has been stored.
    using Fetch =
        std::function<ixo_async::Future<void>(const ClusterID &, const std::vector<quint64> &msgIDs)>;

    LatestMessageQueue(QObject *parent, const DataStore &store, Fetch fetch);

    /// Any thread.
    void enqueueLatestChatMsgRequests(const QList<SessionPtr> &sessions);
    void stop() { m_timer.stop(); }

private:
    void moveToFront(const ClusterID &id);
    void processLatestChatMsgQueue();
    void fetchNextFew();
    /// The id of the message that the cluster's session lacks, or 0.
    quint64 missingPreviewId(const ClusterID &id) const;

    const DataStore &m_store;
    const Fetch m_fetch;
    QTimer m_timer{this};
    std::list<ClusterID> m_pending;
    std::map<ClusterID, std::list<ClusterID>::iterator> m_positions;
    std::set<ClusterID> m_inFlight;
};

} // namespace IxoChatEngine
