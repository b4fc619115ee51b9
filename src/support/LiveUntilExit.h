#pragma once

#include "support/Logging.h"
#include "support/ProcessWide.h"

namespace IxoChatEngine {

/// Readies a manager that is a function-local static; its constructor calls this.
inline void liveUntilExit(QObject *manager)
{
    // Statics end in reverse order: made now, the category is still there when the manager's destructor logs.
    lcTeaching();
    if (!manager->parent())
        processWide(manager);
}

} // namespace IxoChatEngine
