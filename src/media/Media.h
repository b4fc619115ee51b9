#pragma once

#include "media/BatchSaveAs.h"
#include "media/CoverImages.h"
#include "media/Downloads.h"
#include "media/FileSender.h"
#include "media/ImageSender.h"
#include "media/ImageSharer.h"
#include "media/TeachingShares.h"
#include "media/TransferCompletion.h"
#include "media/Transfers.h"
#include "media/Uploads.h"

namespace IxoChatEngine {

struct Outgoing;

/// The collaborators behind what messages carry as files, wired to one another and to the send road.
struct Media
{
    Media(ChatEngine &engine, DataStore &store, Outgoing &outgoing, const LifetimeGuard &guard);

    Transfers transfers;
    Uploads uploads;
    CoverImages covers;
    Downloads downloads;
    BatchSaveAs batchSaveAs;
    TransferCompletion completion;
    ImageSender images;
    /// Its threads use the others: stop it before they are destroyed.
    ImageSharer sharer;
    FileSender files;
    TeachingShares teaching;
};

} // namespace IxoChatEngine
