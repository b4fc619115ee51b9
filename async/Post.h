#pragma once

#include <QObject>

#include <utility>

namespace ixo_async {

/// Runs \a call later from the event loop of \a context's thread, never inside this call. Calls posted to one
/// object run in order; those still waiting when it is destroyed are dropped.
template <typename Call>
void post(QObject *context, Call &&call)
{
    QMetaObject::invokeMethod(context, std::forward<Call>(call), Qt::QueuedConnection);
}

} // namespace ixo_async
