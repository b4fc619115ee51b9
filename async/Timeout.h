#pragma once

#include "async/Future.h"

#include <QTimer>

namespace ixo_async {

/// Gives \a future up, with the chain that leads to it, unless the chain's head is settled within \a
/// interval. Then \a callback runs on \a context's thread, and a late outcome is ignored.
///
/// Nothing runs once \a context has gone, or when the head's promise was dropped unsettled.
template <typename T>
void onTimeout(const Future<T> &future, std::chrono::milliseconds interval, std::function<void()> callback,
               const QPointer<QObject> &context)
{
    if (!context)
        return;

    auto expire = [state = future.m_state, callback = std::move(callback)]() mutable {
        state->timeOut(std::move(callback));
    };
    // A timer needs an event loop on the thread that starts it, and the caller's may have none.
    post(context,
         [interval, context, expire = std::move(expire)] { QTimer::singleShot(interval, context, expire); });
}

} // namespace ixo_async
