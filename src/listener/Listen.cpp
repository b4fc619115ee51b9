/*
 * Tells whether a message can be posted to its receiver's thread, and logs a warning when it
 * cannot.
 */
#include "listener/Listen.h"

#include "platform/serverproxy/LogStream.h"

#include <QThread>

namespace IxoChatEngine::listen_detail {

bool canQueueTo(const QObject *receiver, const std::type_info &messageType)
{
    // At loop level 0 nothing would pick up a posted call, so the caller then runs the callback
    // directly.
    if (const QThread *thread = receiver->thread(); thread && thread->loopLevel() > 0)
        return true;
    LogStream(LogLevel::Warning, __FILE__, __LINE__, "listen_detail::invokeOnReceiver")
        << "[Proxy]"
        << "Warning: ListenSupport fallback to direct callback in thread without event loop, message type:"
        << messageType.name();
    return false;
}

} // namespace IxoChatEngine::listen_detail
