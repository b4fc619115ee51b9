/*
 * Turns membership and cluster changes into event messages, live from the server or recorded in a
 * history page. Both ways decode the content first, which yields the uids concerned, then let the
 * contacts engine apply the change, pair single-member removals with re-addings, and mark how
 * visibly the event shows. A live event is stored and announced only after that. Removals wait in
 * one locked list shared by both ways until a re-adding takes them, the sweep drops them or the
 * bound pushes them out.
 */
#include "messaging/ClusterEvents.h"

#include "IxoChatEngine/ChatEngine.h"
#include "async/Post.h"
#include "messaging/MemberLookup.h"
#include "messaging/MessagePublisher.h"
#include "messaging/ServerMessages.h"
#include "platform/base/IxoTime.h"
#include "platform/contacts/ContactsEngine.h"
#include "platform/core/CoreEngine.h"
#include "store/DataStore.h"
#include "support/Intervals.h"
#include "support/Logging.h"

#include <algorithm>

namespace IxoChatEngine {
namespace {

/// Whether \a later lies at most intervals().heldEvent after \a earlier; both in seconds.
bool isSoonAfter(qint64 earlier, qint64 later)
{
    // Both ends count: were heldEvent 5000 ms, 100 and 105 would give a gap of 5000 and pass, 106
    // would fail, and so would 99 with its negative gap.
    const qint64 gap = (later - earlier) * 1000;
    return gap >= 0 && gap <= intervals().heldEvent.count();
}

// Events about several members are not paired: undoing one member's removal would otherwise hide
// the news of the others.
bool isSingleMemberEvent(ClusterEventType type, const std::vector<quint64> &uids)
{
    return (type == ClusterEventType::MembersAdded || type == ClusterEventType::MembersRemoved)
           && uids.size() == 1;
}

bool contains(const std::vector<quint64> &uids, quint64 uid)
{
    return std::ranges::find(uids, uid) != uids.end();
}

bool isOneOf(LessonIdentity identity, std::initializer_list<LessonIdentity> identities)
{
    return std::ranges::find(identities, identity) != identities.end();
}

} // namespace

ClusterEvents::ClusterEvents(ChatEngine &engine, DataStore &store, MessagePublisher &publisher,
                             MemberLookup &members)
    : m_engine(engine),
      m_store(store),
      m_publisher(publisher),
      m_members(members)
{
}

void ClusterEvents::onEventChatInGroup(const EventChatInGroupResponse &event)
{
    const auto type = ClusterEventType(event.GetType());
    auto msg = std::make_shared<ChatMsg>();
    msg->setType(ChatMsgType::Event);
    msg->setClusterID(clusterOf(event));
    msg->setSentStatus(SentStatus::Sent);
    msg->setMsgID(event.GetMsgID());
    msg->setTalkerUID(event.GetSourceUID());
    msg->setTime(event.GetTimestamp());

    std::vector<quint64> uids;
    const auto [length, data] = event.GetData();
    msg->setContent(ChatMsg::deserializeEventData(quint16(type), event.GetOperatorUID(), length, data, uids));
    ContactsEngine::instance()->applyClusterEvent(uids, msg);
    if (isSingleMemberEvent(type, uids))
        handleDelayRemovedEvent(type, uids.front(), msg, true);
    // The marks have to be on the message before it is stored and announced below.
    checkWeakEvents(type, uids, msg);

    const MessagePublisher::Stored stored = m_publisher.store(msg);
    qCInfo(lcMessaging) << "event:" << msg->clusterID().toString() << " " << msg->msgID() << " "
                        << stored.isNew;
    m_publisher.announce(stored);
    m_publisher.emitReceiveChatMsgSignal(msg, true);

    // When the user is among those added, an open chat is reset, while for a closed one the unread
    // state is updated instead.
    if (type != ClusterEventType::MembersAdded || !contains(uids, CoreEngine::instance()->getCurrentUid()))
        return;
    if (m_publisher.isOpen(msg->clusterID()))
        Q_EMIT m_engine.resetChatMsg(msg->clusterID());
    else
        m_publisher.announceUpdate(m_store.updateUnreadByEventMsg(msg));
}

// The caller has to set the cluster, message id and time on msg beforehand, because pairing reads
// them here as it does for a live event.
void ClusterEvents::applyRecordedEvent(ClusterEventType type, quint64 operatorUid, QByteArray data,
                                       const ChatMsgPtr &msg)
{
    msg->setType(ChatMsgType::Event);
    std::vector<quint64> uids;
    msg->setContent(
        ChatMsg::deserializeEventData(quint16(type), operatorUid, quint32(data.size()), data.data(), uids));
    ContactsEngine::instance()->applyClusterEvent(uids, msg);
    if (isSingleMemberEvent(type, uids))
        handleDelayRemovedEvent(type, uids.front(), msg, false);
    checkWeakEvents(type, uids, msg);
}

void ClusterEvents::dropOverdueRemovals()
{
    const qint64 now = IxoTime::getSecsSinceEpoch();
    m_delayRemovedEvents.with([now](std::deque<DelayRemovedEvent> &held) {
        // Age is measured by the local clock from when the removal was held, not by its server
        // time. If the clock was set back, the negative gap drops the removal as well.
        std::erase_if(held, [now](const DelayRemovedEvent &event) {
            return event.isOnline && !isSoonAfter(event.heldAtSecs, now);
        });
    });
}

void ClusterEvents::handleDelayRemovedEvent(ClusterEventType type, quint64 uid, const ChatMsgPtr &msg,
                                            bool isOnline)
{
    // A null message asks for the sweep alone.
    if (!msg) {
        dropOverdueRemovals();
        return;
    }

    if (type == ClusterEventType::MembersRemoved) {
        if (!isOnline) {
            // In a page the re-adding may be stored already, so the message with the next id is
            // tried first: for a removal with id 41, only 42 counts.
            ChatMsgPtr next;
            if (m_store.getChatMsgByMsgID(msg->clusterID(), msg->msgID() + 1, next)
                && isUndoneBy(msg, uid, *next)) {
                deletePair(msg, next);
                return;
            }
        }
        const DelayRemovedEvent held{msg->clusterID(), uid, IxoTime::getSecsSinceEpoch(), isOnline, msg};
        m_delayRemovedEvents.with([&](std::deque<DelayRemovedEvent> &events) {
            // A page that is shown again brings its removals again.
            const bool isHeld = std::ranges::any_of(events, [&](const DelayRemovedEvent &event) {
                return event.eventCluster == held.eventCluster && event.eventMsg->msgID() == msg->msgID();
            });
            if (!isHeld)
                events.push_back(held);
            // Online removals leave by the sweep, within heldEvent: only those from pages count.
            m_removalBound.trim(events, [](const DelayRemovedEvent &event) { return !event.isOnline; });
        });
        return;
    }

    if (type != ClusterEventType::MembersAdded)
        return;
    // A re-adding undoes the latest removal: removals from history pages stay held, and may be far older.
    const ChatMsgPtr removal = m_delayRemovedEvents.with([&](std::deque<DelayRemovedEvent> &events) {
        const auto found =
            std::ranges::find_if(events.rbegin(), events.rend(), [&](const DelayRemovedEvent &event) {
                return event.eventCluster == msg->clusterID() && event.memberUid == uid;
            });
        if (found == events.rend())
            return ChatMsgPtr();
        ChatMsgPtr removed = found->eventMsg;
        // A reverse iterator's base() points one past its element, hence the extra step: with a,
        // b, c held and b found, the next reverse position is a, and its base is b again.
        events.erase(std::next(found).base());
        return removed;
    });
    // By now the removal has left the list, whatever the gap; if that is too long, neither event
    // is deleted. The times compared are those of the events, not of their arrival.
    if (removal && isSoonAfter(removal->time(), msg->time()))
        deleteLater(removal, msg);
}

void ClusterEvents::checkWeakEvents(ClusterEventType type, const std::vector<quint64> &uids,
                                    const ChatMsgPtr &msg)
{
    const quint64 own = CoreEngine::instance()->getCurrentUid();
    const bool inOwn = contains(uids, own);
    const bool single = msg->clusterID().type() == ClusterType::Single;

    switch (type) {
    case ClusterEventType::StatusChanged:
        if (quint8(msg->decodeFromContent(ContentKey::ClusterStatus, 0).toInt()) != 0)
            msg->setWeakUnread();
        return;
    case ClusterEventType::InfoChanged:
    case ClusterEventType::SettingsChanged:
        msg->setWeakUnread();
        return;
    case ClusterEventType::MembersAdded:
        if (single || !inOwn)
            msg->setWeakUnread();
        if (inOwn) {
            // Without a member record neither mark is set here, though a single chat already got
            // its weak unread above.
            if (const auto member = m_members.findForEvent(msg->clusterID(), own)) {
                if (isOneOf(member->lessonIdentity(),
                            {LessonIdentity::Principal, LessonIdentity::Supervisor}))
                    msg->setWeakDisplay();
                else
                    msg->setWeakUnread();
            }
        }
        return;
    case ClusterEventType::MembersRemoved:
        if (single) {
            msg->setWeakUnread();
            msg->setWeakDisplay();
            msg->setIsDeleted(true);
            return;
        }
        // For these identities another member's removal is marked deleted as well, while the
        // user's own stays, drawn weakly. With other identities, or no member found, the event
        // gets no mark.
        if (const auto member = m_members.findForEvent(msg->clusterID(), own);
            member
            && isOneOf(member->lessonIdentity(),
                       {LessonIdentity::Student, LessonIdentity::Auditor, LessonIdentity::GuestStudent,
                        LessonIdentity::GuestAuditor})) {
            msg->setWeakDisplay();
            msg->setWeakUnread();
            if (!inOwn)
                msg->setIsDeleted(true);
        }
        return;
    }
}

// Posted, because a live re-adding gets here before it is stored: deleted at once, it would be
// stored afterwards by the handler still running. The shared pointers keep both messages alive
// until then.
void ClusterEvents::deleteLater(const ChatMsgPtr &removal, const ChatMsgPtr &readding)
{
    ixo_async::post(&m_engine, [this, removal, readding] { deletePair(removal, readding); });
}

void ClusterEvents::deletePair(const ChatMsgPtr &removal, const ChatMsgPtr &readding)
{
    removal->setIsDeleted(true);
    readding->setIsDeleted(true);
    m_engine.deleteMessage(removal);
    m_engine.deleteMessage(readding);
}

bool ClusterEvents::isUndoneBy(const ChatMsgPtr &removal, quint64 uid, const ChatMsg &next) const
{
    // The stored message comes without a list of uids, so type and member are read back from its
    // content.
    if (next.type() != ChatMsgType::Event)
        return false;
    const QVariantList members = next.decodeFromContent(ContentKey::Members, QVariantList()).toList();
    return next.decodeFromContent(ContentKey::Type, -1).toInt() == int(ClusterEventType::MembersAdded)
           && members.size() == 1 && members.at(0).toMap().value(ContentKey::Uid).toULongLong() == uid
           && isSoonAfter(removal->time(), next.time());
}

} // namespace IxoChatEngine
