/*
 * Logs a slot's name the first time it is called off the worker's thread.
 */
#include "chatlist/OwnThread.h"

#include "support/Logging.h"

namespace IxoChatEngine {

void OwnThread::warnOnce(const char *name)
{
    // insert() reports true only for a name new to the set, so repeats stay silent.
    if (m_warned.with([name](std::set<std::string> &warned) { return warned.insert(name).second; })) {
        qCWarning(lcChatList).nospace()
            << "ChatListDataWorker::" << name
            << " was called off the worker's thread: the list has no lock, so reach this slot through a "
               "queued connection "
               "or invocation. The call is carried over to the worker's thread.";
    }
}

} // namespace IxoChatEngine
