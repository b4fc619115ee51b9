#pragma once

#include "async/Future.h"
#include "platform/base/Locked.h"
#include "platform/common/ChatMsg.h"
#include "platform/common/Session.h"
#include "platform/contacts/ClusterInfo.h"

#include <QThread>

#include <functional>
#include <optional>
#include <set>

namespace IxoEngine {

class UserInfo
{
public:
    explicit UserInfo(quint64 uid) : m_uid(uid) {}
    quint64 uid() const { return m_uid; }

private:
    quint64 m_uid;
};

/// Clusters, members and pinned messages: tables that the host fills and any thread reads. Requests are
/// worked off on the engine's own thread, and their callbacks come from there.
class IXO_PLATFORM_EXPORT ContactsEngine : public QObject
{
    Q_OBJECT

public:
    using MemberNames = std::map<quint64, QString>;

    /// How the host reaches its server. Each step is optional and fills the tables before it returns.
    struct Backend
    {
        /// Answers with the single chat that it made.
        std::function<std::optional<ClusterID>(quint64 partnerUid)> createSingleChat;
        std::function<void(const ClusterID &, const std::vector<quint64> &memberUids)> loadCluster;
        std::function<void(const ClusterID &)> loadTopMessage;
        std::function<void()> syncClusters;
        /// Runs on the caller's thread.
        std::function<void(quint32 command, const QByteArray &body, Session &)> decodePreview;
    };

    static ContactsEngine *instance();
    ~ContactsEngine() override;

    void setBackend(Backend backend);
    void setCluster(ClusterInfo::Fields fields);
    void setFakeName(const ClusterID &id);
    /// Message id 0 says that nothing is pinned.
    void setTopMessage(const ClusterID &id, quint64 messageId, quint64 operatorUid = 0);
    /// Ends the first synchronisation and emits its three signals.
    void completeSync();
    void clear();

    /// Null for an unknown cluster.
    ClusterInfoPtr getClusterInfo(const ClusterID &id, bool reload = false) const;
    ClusterInfoPtr findClusterById(quint64 id) const;
    /// The single chat with \a uid.
    ClusterInfoPtr getUserClusterInfo(quint64 uid) const;
    /// The partner of a single chat.
    std::shared_ptr<UserInfo> getUserInfo(const ClusterID &id) const;
    QString getUserDisplayName(quint64 uid, quint64 schoolId) const;
    bool isFakeName(const ClusterID &id) const;
    bool isSyncComplete(const ClusterID &id) const;

    void createSingleCluster(const std::vector<ClusterID> &targets,
                             std::function<void(std::vector<ClusterID>)> onCreated);
    /// The five flags choose among the caches of a client's real contacts engine; this one has none.
    void requestClusterMemberInfo(const ClusterID &id, const std::vector<quint64> &uids,
                                  std::function<void(MemberNames)> onAnswer, bool, bool, bool, bool, bool);
    ixo_async::Future<void> fetchClusterInfo(const ClusterID &id, const std::vector<quint64> &memberUids);
    ixo_async::Future<void> setClusterVisible(const ClusterID &id, bool visible);
    void requestClusterSync(quint64 sinceVersion);
    /// The host's tables follow its server, not the decoded events (history pages decode them too), so an
    /// event changes nothing here.
    void applyClusterEvent(const std::vector<quint64> &uids, const ChatMsgPtr &event);
    /// Decodes \a length bytes of a record's \a body into the preview of \a session.
    void decodeSessionMessage(quint32 command, quint32 length, char *body, SessionPtr &session, bool isRetry);

    /// False when no message is known to be pinned. \a isShown is false once the user closed the pin.
    bool getTopMessage(const ClusterID &id, quint64 &messageId, quint64 &operatorUid, bool &isShown) const;
    bool isTopMessageUnknown(const ClusterID &id) const;
    /// Fetches the cluster's pin; messageOnToped() answers.
    void requestTopMessage(const ClusterID &id);
    /// Pins or unpins on the server, which acknowledges with \a localId.
    void requestTopMessage(const ClusterID &id, quint64 messageId, quint64 localId);
    void requestCancelTopMessage(const ClusterID &id, quint64 messageId, quint64 localId);
    bool closeTopMessage(const ClusterID &id, quint64 messageId);
    void clearTopMessage(const ClusterID &id, quint64 messageId);

public Q_SLOTS:
    void onSnapshotSessionsPersisted(qulonglong snapshotToken, uint fragmentIndex, uint fragmentCount,
                                     uint sessionCount, bool success);

Q_SIGNALS:
    // For the chat engine. The host emits them as its server reports.
    void receiveSessions(const IxoEngine::Sessions &sessions, bool syncComplete, qulonglong snapshotToken,
                         uint fragmentIndex, uint fragmentCount);
    void updateSessions(const IxoEngine::Sessions &sessions, bool syncComplete);
    void updateChatMsgs(const std::vector<IxoEngine::ChatMsgPtr> &msgs);
    void createSingleClusterFinished(const IxoEngine::ClusterID &id, qulonglong targetUID);
    void signalAddCluster(const std::vector<IxoEngine::ClusterID> &ids);
    void signalDelCluster(const std::vector<IxoEngine::ClusterID> &ids);
    void signalDelFriend(const IxoEngine::ClusterID &id);
    void updateClusterInfo(const std::vector<IxoEngine::ClusterID> &ids);
    void updateClusterInformation(const std::vector<IxoEngine::ClusterID> &ids);
    void updateClusterMemberNicknames(const IxoEngine::ClusterID &id, const std::vector<quint64> &uids);
    void updateClusterVisibleFlag(const IxoEngine::ClusterID &id, bool isVisible);
    void messageOnToped(const IxoEngine::ClusterID &id, qulonglong messageId, bool operateTop);
    void syncSnapshotComplete();
    void syncComplete();
    void syncAllComplete();

    // For the host.
    void snapshotSessionsPersisted(qulonglong snapshotToken, uint fragmentIndex, uint fragmentCount,
                                   uint sessionCount, bool success);

private:
    struct Pin
    {
        quint64 messageId = 0;
        quint64 operatorUid = 0;
        bool isShown = true;
    };

    struct Tables
    {
        std::map<ClusterID, ClusterInfoPtr> clusters;
        std::map<ClusterID, Pin> pins;
        std::set<ClusterID> fakeNames;
        bool isSynced = false;
    };

    ContactsEngine();
    ClusterInfoPtr findCluster(const std::function<bool(const ClusterInfo &)> &matches) const;
    std::optional<Pin> pinOf(const ClusterID &id) const;
    void loadCluster(const ClusterID &id, const std::vector<quint64> &memberUids);
    ixo_async::Future<void> runOnOwnThread(std::function<void()> work);

    IxoBase::Locked<Tables> m_tables;
    IxoBase::Locked<Backend> m_backend;
    QThread m_thread;
};

} // namespace IxoEngine
