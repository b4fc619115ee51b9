/*
 * Builds the media collaborators in the order in which the header declares them, so that the
 * transfers exist before the members that are given them, and ties them to the send road through
 * callbacks.
 */
#include "media/Media.h"

#include "messaging/Outgoing.h"

namespace IxoChatEngine {

Media::Media(ChatEngine &engine, DataStore &store, Outgoing &outgoing, const LifetimeGuard &guard)
    : transfers(engine, store, [&road = outgoing.road](quint64 localId) { road.endResend(localId); }),
      uploads(transfers, guard),
      covers(&engine, guard),
      downloads(transfers),
      batchSaveAs(engine, downloads),
      completion(
          engine, transfers, batchSaveAs,
          [&sender = outgoing.sender](const ChatMsgPtr &msg) { return sender.sendOnward(msg); }, guard),
      images(engine, store, outgoing.publisher, outgoing.sender, outgoing.road, outgoing.outbox, transfers,
             uploads),
      sharer(outgoing.publisher, outgoing.road, images),
      files(engine, outgoing.publisher, outgoing.road, outgoing.outbox, transfers, uploads, covers),
      teaching(outgoing.publisher, outgoing.road, transfers)
{
    // The callback holds this, so the object must stay at its address for as long as the road may
    // call it.
    outgoing.road.setEarlierSteps([this](quint64 localId) { return transfers.isSending(localId); });
}

} // namespace IxoChatEngine
