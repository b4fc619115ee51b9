/*
 * Finds cluster members in the contacts cache and, when one is absent, asks for it and blocks
 * until the answer or a timeout. Both find methods share waitForAnswer() and then read the cache
 * again, as the answer itself isn't examined. refreshNames() doesn't wait: its callback has the
 * message redrawn. The callbacks are wrapped by the lifetime guard, because they may come late.
 */
#include "messaging/MemberLookup.h"

#include "IxoChatEngine/ChatEngine.h"
#include "platform/contacts/ContactsEngine.h"
#include "support/Intervals.h"
#include "support/LifetimeGuard.h"
#include "support/Logging.h"

#include <condition_variable>

namespace IxoChatEngine {

namespace {

/// Flags of the contacts engine's caches, as each request chooses them.
constexpr bool viaServer = true;

// A member entry can exist and still be invalid; such an entry counts as absent and triggers a
// request.
bool isPresent(const std::shared_ptr<ClusterMemberInfo> &member)
{
    return member && !member->invalid();
}

QString uidText(const std::vector<quint64> &uids)
{
    QStringList texts;
    for (const quint64 uid : uids)
        texts << QString::number(uid);
    return texts.join(u',');
}

} // namespace

/// Shared with the request's callback, which may come after the wait has ended.
struct MemberLookup::MemberInfoWait
{
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
};

std::shared_ptr<ClusterMemberInfo> memberOf(const ClusterID &id, quint64 uid)
{
    const std::shared_ptr<ClusterInfo> info = ContactsEngine::instance()->getClusterInfo(id, false);
    return info ? info->getMember(uid) : nullptr;
}

MemberLookup::MemberLookup(ChatEngine &engine, const LifetimeGuard &guard) : m_engine(engine), m_guard(guard)
{
}

// Limits requests per cluster, not per member: within the pause after a request for one uid, a
// lookup of another absent uid in the same cluster returns null at once.
std::shared_ptr<ClusterMemberInfo> MemberLookup::findClusterMemberInfo(const ClusterID &id, quint64 uid)
{
    if (auto member = memberOf(id, uid); isPresent(member))
        return member;
    {
        // The lock covers only the check and the new time stamp. Holding it through the wait below
        // would block lookups for other clusters too.
        const std::lock_guard lock(m_memberRequestMutex);
        const auto now = std::chrono::steady_clock::now();
        const auto last = m_lastMemberRequest.find(id);
        if (last != m_lastMemberRequest.end() && now - last->second < intervals().memberRequestPause)
            return nullptr;
        m_lastMemberRequest[id] = now;
    }
    qCInfo(lcMessaging) << "request cluster member, cid:" << id.toString() << "uid:" << uid;
    waitForAnswer(id, uid, true);
    // May still be null, or an invalid entry, if the wait timed out or the answer lacked the
    // member.
    return memberOf(id, uid);
}

// Has no pause between requests, so each absent member can block the caller for the full timeout.
std::shared_ptr<ClusterMemberInfo> MemberLookup::findForEvent(const ClusterID &id, quint64 uid)
{
    if (auto member = memberOf(id, uid); isPresent(member))
        return member;
    qCInfo(lcMessaging) << "get cluster member nickname, cid" << id.toString() << "uid:" << uid;
    waitForAnswer(id, uid, false);
    return memberOf(id, uid);
}

void MemberLookup::refreshNames(const ChatMsgPtr &msg, const std::vector<quint64> &uids, bool fromServer)
{
    qCInfo(lcMessaging) << "get cluster member nickname, cid" << msg->clusterID().toString()
                        << "uid:" << uidText(uids);
    // Holds the message itself, so it stays alive until the names arrive.
    const auto redraw =
        m_guard.guarded([engine = &m_engine, msg](const auto &) { Q_EMIT engine->updateChatMsgs({msg}); });
    ContactsEngine::instance()->requestClusterMemberInfo(msg->clusterID(), uids, redraw, false, fromServer,
                                                         false, false, false);
}

void MemberLookup::waitForAnswer(const ClusterID &id, quint64 uid, bool isThrottled)
{
    const auto wait = std::make_shared<MemberInfoWait>();
    // Any answer ends the wait: one without the member will not be followed by another.
    const auto wake = m_guard.guarded([wait](const auto &) {
        {
            // done changes under the mutex, so the waiter can't miss the wake-up between checking
            // it and going to sleep.
            const std::lock_guard lock(wait->mutex);
            wait->done = true;
        }
        wait->answered.notify_one();
    });
    ContactsEngine::instance()->requestClusterMemberInfo(id, {uid}, wake, viaServer, false, false, false,
                                                         isThrottled);
    std::unique_lock lock(wait->mutex);
    // The predicate covers an answer that came before the wait began, as well as spurious
    // wake-ups. The calling thread is blocked here, so a callback that needs this thread could not
    // end the wait early.
    wait->answered.wait_for(lock, intervals().memberLookup, [&] { return wait->done; });
}

} // namespace IxoChatEngine
