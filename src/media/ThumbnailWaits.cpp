/*
 * Keeps a map of images that wait for a thumbnail report, each with a timer that gives up on it. A
 * report and the timer both go through settle(), where the first to mark the entry under the lock
 * wins and the other gets false.
 */
#include "media/ThumbnailWaits.h"

#include "support/Intervals.h"
#include "support/Logging.h"

#include <QScopeGuard>
#include <QTimer>

namespace IxoChatEngine {

ThumbnailWaits::ThumbnailWaits(QObject *context, End giveUp) : m_context(context), m_giveUp(std::move(giveUp))
{
}

void ThumbnailWaits::await(const ChatMsgPtr &msg)
{
    const quint64 localId = msg->localID();
    const quint64 serial = m_waits.with([&](Waits &waits) {
        // A second wait for the same image replaces the first. If image 7 waits with serial 1 and
        // then again with serial 2, the first timer looks for serial 1, finds 2 and does nothing.
        waits.byLocalId.insert_or_assign(localId, Wait{msg, ++waits.lastSerial});
        return waits.lastSerial;
    });
    // The timer ends with the context, whose thread is the only one that runs it.
    QTimer::singleShot(intervals().thumbnailDownload, m_context, [this, localId, serial] {
        settle(localId, serial, [this](const ChatMsgPtr &msg) {
            qCWarning(lcMedia) << "no thumbnail reported, the cloud image fails, localID:" << msg->localID();
            m_giveUp(msg);
        });
    });
}

bool ThumbnailWaits::settle(quint64 localId, const End &end)
{
    return settle(localId, std::nullopt, end);
}

bool ThumbnailWaits::isWaiting(quint64 localId) const
{
    return m_waits.with([&](const Waits &waits) {
        const auto wait = waits.byLocalId.find(localId);
        return wait != waits.byLocalId.end() && wait->second.msg->sentStatus() == SentStatus::Sending;
    });
}

bool ThumbnailWaits::settle(quint64 localId, std::optional<quint64> serial, const End &end)
{
    const std::optional<Wait> settling = m_waits.with([&](Waits &waits) -> std::optional<Wait> {
        const auto wait = waits.byLocalId.find(localId);
        if (wait == waits.byLocalId.end() || wait->second.isSettling
            || (serial && wait->second.serial != *serial))
            return std::nullopt;
        // Marked but not yet erased, so isWaiting() still finds the image while its end runs.
        wait->second.isSettling = true;
        return wait->second;
    });
    if (!settling)
        return false;

    // Also when a slot that end() reaches throws.
    const auto leave = qScopeGuard([&] {
        m_waits.with([&](Waits &waits) {
            const auto wait = waits.byLocalId.find(localId);
            // The end may have started a new wait for this image, whose higher serial keeps it
            // from being erased here.
            if (wait != waits.byLocalId.end() && wait->second.serial == settling->serial)
                waits.byLocalId.erase(wait);
        });
    });
    // Runs outside the lock, so it can call back into this class.
    end(settling->msg);
    return true;
}

} // namespace IxoChatEngine
