#pragma once

#include <chrono>

namespace IxoChatEngine {

/// Every time-out and period of the library.
struct Intervals
{
    using Duration = std::chrono::milliseconds;

    /// A send without an acknowledgement fails after this long.
    Duration sendTimeout{30'000};
    /// How often both engines look for overdue sends.
    Duration sweep{5'000};
    /// Work that waits for a fetch goes on without it after this long.
    Duration fetchTimeout{30'000};
    /// How long a thumbnail's download is waited for: the library's own for a shared image, and the client's
    /// for a cloud image, which is sent once the client reports it.
    Duration thumbnailDownload{300'000};

    /// Pause between two rounds of fetching the sessions' latest messages.
    Duration latestMessageTick{1'000};

    /// How long a member lookup blocks for the contacts engine's answer.
    Duration memberLookup{5'000};
    /// How long a cluster's members are not asked for again when the viewer of a report is looked up.
    Duration memberRequestPause{30'000};
    /// How long a member's removal waits for the re-adding that cancels it.
    Duration heldEvent{5'000};

    /// How long the batch forwarder waits for one acknowledgement, and how often that is checked.
    Duration forwardAckWait{1'000};
    Duration forwardTick{500};
    /// How long an acknowledgement can still be traced to its batch.
    Duration forwardAckLife{5'000};
    /// The forwarder's pauses after each message and after each target.
    Duration forwardMessagePause{50};
    Duration forwardTargetPause{100};

    /// Pause between two batches of in-class messages.
    Duration batchPause{100};
    /// Pause before an in-class history page with a hole is asked for again.
    Duration holeCheck{5'000};

    /// How long ChatListDataWorker::release() waits for its thread.
    Duration listWorkerStop{5'000};

    /// How long a statement waits for a lock on the task database.
    Duration databaseBusy{2'000};
    /// For how long a course that the exam or homework side has requested is not asked for again.
    Duration freshTaskRequest{3'000};
};

/// The values in force. Only tests change them, and only before they start what reads them.
Intervals &intervals();

} // namespace IxoChatEngine
