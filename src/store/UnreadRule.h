#pragma once

#include <QtGlobal>

#include <limits>

namespace IxoChatEngine {

/// The circumstances in which a message reaches its session.
struct Arrival
{
    enum class SessionState {
        Visible,
        Hidden,
        New
    };

    SessionState session = SessionState::Visible;
    bool isOwn = false;
    bool isWeakUnread = false;
    bool isOpen = false;
    /// Open, and not blocked.
    bool isViewed = false;
    bool isChatTabSelected = false;
};

struct Unread
{
    uint count = 0;
    /// The message becomes the session's first unread one.
    bool startsHere = false;

    bool operator==(const Unread &) const = default;
};

/// What a session with \a count unread messages has after \a arrival.
Unread unreadAfter(const Arrival &arrival, uint count);

/// \a count with \a added more: a total beyond the range of uint stays at its most.
inline uint countPlus(uint count, uint added)
{
    constexpr uint most = std::numeric_limits<uint>::max();
    return count > most - added ? most : count + added;
}

/// A count of unread messages as the facade's int says it: one beyond its range says the most it can.
inline int countAsInt(quint64 count)
{
    return int(qMin(count, quint64(std::numeric_limits<int>::max())));
}

} // namespace IxoChatEngine
