#pragma once

#include "platform/common/DataBaseEngine.h"
#include "support/Logging.h"
#include "support/Namespaces.h"

namespace IxoChatEngine {

/// The message database. Only the store uses it.
inline DataBaseEngine &database()
{
    return *DataBaseEngine::instance();
}

/// Says what a save that the database refused has lost; the database has said why, once or each time. Not as
/// a warning: a database that another process holds answers every save so, and its one warning said it all.
inline bool toldIfLost(bool isStored, const char *what, std::size_t count)
{
    if (!isStored && count > 0)
        qCInfo(lcStore) << "DataStore: not stored, lost:" << what << count;
    return isStored;
}

} // namespace IxoChatEngine
