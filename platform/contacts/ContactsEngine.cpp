/*
 * Holds in memory what is known about clusters, fake names and pinned messages, and calls a
 * replaceable backend to load more. Lookups read m_tables directly and don't start a load.
 * Requests that may load are posted to the engine, which lives on a thread of its own, and answer
 * by callback, signal or future. The backend's functions may be empty, so each is tested before it
 * is called. Loading returns no result; what it brought is read from the tables afterwards.
 */
#include "platform/contacts/ContactsEngine.h"

#include "async/Post.h"
#include "platform/core/CoreEngine.h"
#include "platform/serverproxy/GroupChatRequests.h"

namespace IxoEngine {
namespace {

std::shared_ptr<ClusterMemberInfo> partnerOf(const ClusterInfo &cluster)
{
    return cluster.targetMember(CoreEngine::instance()->getCurrentUid());
}

} // namespace

ContactsEngine *ContactsEngine::instance()
{
    static ContactsEngine engine;
    return &engine;
}

ContactsEngine::ContactsEngine()
{
    m_thread.setObjectName(QStringLiteral("ContactsEngine"));
    // Makes m_thread the one that handles the object's events, instead of the thread that happened
    // to call instance() first.
    moveToThread(&m_thread);
    m_thread.start();
}

ContactsEngine::~ContactsEngine()
{
    // quit() ends the event loop and wait() lets the running work finish; a QThread must not be
    // destroyed while it still runs.
    m_thread.quit();
    m_thread.wait();
}

void ContactsEngine::setBackend(Backend backend)
{
    m_backend.set(std::move(backend));
}

void ContactsEngine::setCluster(ClusterInfo::Fields fields)
{
    // A new record takes the place of the old one; whoever holds the old pointer keeps the old
    // state.
    const auto cluster = std::make_shared<ClusterInfo>(std::move(fields));
    m_tables.with([&](Tables &tables) { tables.clusters[cluster->id()] = cluster; });
}

void ContactsEngine::setFakeName(const ClusterID &id)
{
    m_tables.with([&](Tables &tables) { tables.fakeNames.insert(id); });
}

void ContactsEngine::setTopMessage(const ClusterID &id, quint64 messageId, quint64 operatorUid)
{
    m_tables.with([&](Tables &tables) { tables.pins[id] = {messageId, operatorUid}; });
}

void ContactsEngine::completeSync()
{
    // Set before the signals, so that a slot that asks isSyncComplete() gets true.
    m_tables.with([](Tables &tables) { tables.isSynced = true; });
    Q_EMIT syncSnapshotComplete();
    Q_EMIT syncComplete();
    Q_EMIT syncAllComplete();
}

void ContactsEngine::clear()
{
    // The backend goes first, so that work starting between the two steps finds no function with
    // which to refill the tables.
    m_backend.set({});
    m_tables.set({});
}

// Answers from the table alone: null means that the cluster isn't there, and no request is started
// for it.
ClusterInfoPtr ContactsEngine::getClusterInfo(const ClusterID &id, bool /*reload*/) const
{
    return m_tables.with([&](const Tables &tables) {
        const auto found = tables.clusters.find(id);
        return found == tables.clusters.end() ? nullptr : found->second;
    });
}

ClusterInfoPtr ContactsEngine::findClusterById(quint64 id) const
{
    return findCluster([id](const ClusterInfo &cluster) { return cluster.id().id() == id; });
}

ClusterInfoPtr ContactsEngine::getUserClusterInfo(quint64 uid) const
{
    // Clusters other than single chats have no partner and so can't match.
    return findCluster([uid](const ClusterInfo &cluster) {
        const auto partner = partnerOf(cluster);
        return partner && partner->id() == uid;
    });
}

std::shared_ptr<UserInfo> ContactsEngine::getUserInfo(const ClusterID &id) const
{
    const auto cluster = getClusterInfo(id);
    const auto partner = cluster ? partnerOf(*cluster) : nullptr;
    return partner ? std::make_shared<UserInfo>(partner->id()) : nullptr;
}

QString ContactsEngine::getUserDisplayName(quint64 uid, quint64 /*schoolId*/) const
{
    const auto cluster = getUserClusterInfo(uid);
    // getMember() can't give null here: the cluster was matched on a member with this uid, and
    // members are indexed by it.
    return cluster ? cluster->getMember(uid)->nickname() : QString();
}

bool ContactsEngine::isFakeName(const ClusterID &id) const
{
    return m_tables.with([&](const Tables &tables) { return tables.fakeNames.contains(id); });
}

bool ContactsEngine::isSyncComplete(const ClusterID & /*id*/) const
{
    return m_tables.with([](const Tables &tables) { return tables.isSynced; });
}

void ContactsEngine::createSingleCluster(const std::vector<ClusterID> &targets,
                                         std::function<void(std::vector<ClusterID>)> onCreated)
{
    ixo_async::post(this, [this, targets, onCreated = std::move(onCreated)] {
        const auto create = m_backend.get().createSingleChat;
        std::vector<ClusterID> created;
        for (const ClusterID &target : targets) {
            // A missing backend function and a failed creation both give nullopt, and the target
            // is skipped. The list passed to onCreated may thus be shorter than targets, and its
            // indexes needn't correspond; the signal names both sides of each pair.
            if (const auto chat = create ? create(target.id()) : std::nullopt) {
                created.push_back(*chat);
                Q_EMIT createSingleClusterFinished(*chat, target.id());
            }
        }
        onCreated(created);
    });
}

void ContactsEngine::requestClusterMemberInfo(const ClusterID &id, const std::vector<quint64> &uids,
                                              std::function<void(MemberNames)> onAnswer, bool, bool, bool,
                                              bool, bool)
{
    ixo_async::post(this, [this, id, uids, onAnswer = std::move(onAnswer)] {
        // Loads first and then looks in the table. A uid that is still unknown gets no entry in
        // the answer, and onAnswer is called even if there are no names at all.
        loadCluster(id, uids);
        const auto cluster = getClusterInfo(id);
        MemberNames names;
        for (const quint64 uid : uids) {
            if (const auto member = cluster ? cluster->getMember(uid) : nullptr)
                names[uid] = member->nickname();
        }
        onAnswer(names);
    });
}

ixo_async::Future<void> ContactsEngine::fetchClusterInfo(const ClusterID &id,
                                                         const std::vector<quint64> &memberUids)
{
    return runOnOwnThread([this, id, memberUids] { loadCluster(id, memberUids); });
}

ixo_async::Future<void> ContactsEngine::setClusterVisible(const ClusterID &id, bool visible)
{
    // At once, so that a show right after a hide sees that there is something to undo.
    if (const auto cluster = getClusterInfo(id); cluster && cluster->userConfig())
        cluster->userConfig()->setVisible(visible);
    // The change is already made; the empty work is there to fulfil the future.
    return runOnOwnThread([] {});
}

void ContactsEngine::requestClusterSync(quint64 /*sinceVersion*/)
{
    ixo_async::post(this, [this] {
        if (const auto sync = m_backend.get().syncClusters)
            sync();
    });
}

void ContactsEngine::applyClusterEvent(const std::vector<quint64> & /*uids*/, const ChatMsgPtr & /*event*/) {}

void ContactsEngine::decodeSessionMessage(quint32 command, quint32 length, char *body, SessionPtr &session,
                                          bool /*isRetry*/)
{
    // Runs on the caller's thread and changes the session in place. QByteArray copies the body, so
    // the decoder doesn't work on the caller's buffer.
    if (const auto decode = m_backend.get().decodePreview; decode && session)
        decode(command, QByteArray(body, int(length)), *session);
}

bool ContactsEngine::getTopMessage(const ClusterID &id, quint64 &messageId, quint64 &operatorUid,
                                   bool &isShown) const
{
    // Gives false both for an unknown pin and for a cluster known to have none, and then leaves
    // the outputs untouched. A pin that was closed still gives true, with isShown false.
    const auto pin = pinOf(id);
    if (!pin || pin->messageId == 0)
        return false;
    messageId = pin->messageId;
    operatorUid = pin->operatorUid;
    isShown = pin->isShown;
    return true;
}

bool ContactsEngine::isTopMessageUnknown(const ClusterID &id) const
{
    // No entry means that nothing has been recorded yet; an entry with messageId 0 records that
    // there is no pin.
    return !pinOf(id);
}

void ContactsEngine::requestTopMessage(const ClusterID &id)
{
    ixo_async::post(this, [this, id] {
        if (const auto load = m_backend.get().loadTopMessage)
            load(id);
        // Looks only after the load, and stays silent if there is no pin to announce.
        if (const auto pin = pinOf(id); pin && pin->messageId != 0)
            Q_EMIT messageOnToped(id, pin->messageId, true);
    });
}

void ContactsEngine::requestTopMessage(const ClusterID &id, quint64 messageId, quint64 localId)
{
    // Sends the request and leaves the pins as they are; a new pin is recorded through
    // setTopMessage().
    SetChatOnTop(id.id(), quint16(id.type()), messageId, localId, true).send();
}

void ContactsEngine::requestCancelTopMessage(const ClusterID &id, quint64 messageId, quint64 localId)
{
    SetChatOnTop(id.id(), quint16(id.type()), messageId, localId, false).send();
}

bool ContactsEngine::closeTopMessage(const ClusterID &id, quint64 messageId)
{
    return m_tables.with([&](Tables &tables) {
        const auto found = tables.pins.find(id);
        // The id has to match, so closing message 7 after 8 has been pinned returns false and
        // leaves 8 alone.
        if (found == tables.pins.end() || found->second.messageId != messageId)
            return false;
        found->second.isShown = false;
        return true;
    });
}

void ContactsEngine::clearTopMessage(const ClusterID &id, quint64 messageId)
{
    m_tables.with([&](Tables &tables) {
        // A match resets the entry instead of erasing it, so isTopMessageUnknown() stays false for
        // the cluster.
        const auto found = tables.pins.find(id);
        if (found != tables.pins.end() && found->second.messageId == messageId)
            found->second = {};
    });
}

void ContactsEngine::onSnapshotSessionsPersisted(qulonglong snapshotToken, uint fragmentIndex,
                                                 uint fragmentCount, uint sessionCount, bool success)
{
    Q_EMIT snapshotSessionsPersisted(snapshotToken, fragmentIndex, fragmentCount, sessionCount, success);
}

ClusterInfoPtr ContactsEngine::findCluster(const std::function<bool(const ClusterInfo &)> &matches) const
{
    return m_tables.with([&](const Tables &tables) -> ClusterInfoPtr {
        for (const auto &[id, cluster] : tables.clusters) {
            if (matches(*cluster))
                return cluster;
        }
        return nullptr;
    });
}

std::optional<ContactsEngine::Pin> ContactsEngine::pinOf(const ClusterID &id) const
{
    return m_tables.with([&](const Tables &tables) {
        const auto found = tables.pins.find(id);
        return found == tables.pins.end() ? std::nullopt : std::optional(found->second);
    });
}

void ContactsEngine::loadCluster(const ClusterID &id, const std::vector<quint64> &memberUids)
{
    if (const auto load = m_backend.get().loadCluster)
        load(id, memberUids);
}

ixo_async::Future<void> ContactsEngine::runOnOwnThread(std::function<void()> work)
{
    // Shared with the posted work, which keeps the promise alive after this function has returned
    // and fulfils it once the work is done.
    const auto done = std::make_shared<ixo_async::Promise<void>>();
    auto future = done->getFuture();
    ixo_async::post(this, [done, work = std::move(work)] {
        work();
        done->setValue();
    });
    return future;
}

} // namespace IxoEngine
