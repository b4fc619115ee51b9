#pragma once

#include "async/Future.h"

#include <functional>

namespace IxoChatEngine {

/// Runs \a followUp exactly once on \a context's thread: when \a future is settled, however it ended, or
/// after intervals().fetchTimeout without it. With an invalid future there is nothing to wait for, and it
/// runs inside this call. It never runs once \a context has gone.
///
/// This takes the future's one continuation. Giving up ends the future: a late outcome is ignored.
void continueOrGiveUp(ixo_async::Future<void> future, QObject *context, std::function<void()> followUp);

} // namespace IxoChatEngine
