/*
 * Computes a session's next unread count purely from the circumstances of an arriving message.
 */
#include "store/UnreadRule.h"

namespace IxoChatEngine {

Unread unreadAfter(const Arrival &arrival, uint count)
{
    const bool isVisible = arrival.session == Arrival::SessionState::Visible;
    const uint added = arrival.isWeakUnread || arrival.isOwn ? 0 : 1;

    if (!arrival.isOpen) {
        if (arrival.isOwn)
            return {count};
        // With 4 unread, a visible session goes to 5; a hidden or new one drops the old count and
        // gets 1.
        return isVisible ? Unread{countPlus(count, added), count == 0 && added == 1} : Unread{added, true};
    }
    if (isVisible && !arrival.isViewed)
        return {countPlus(count, added)};
    if (arrival.isChatTabSelected)
        return {0};
    return {arrival.session == Arrival::SessionState::New ? added : count};
}

} // namespace IxoChatEngine
