#include "support/ContinueOrGiveUp.h"

#include "async/Timeout.h"
#include "support/Intervals.h"

namespace IxoChatEngine {

void continueOrGiveUp(ixo_async::Future<void> future, QObject *context, std::function<void()> followUp)
{
    if (!future.valid()) {
        followUp();
        return;
    }

    // Shared, so that the timer holds nothing of the caller's once the follow-up has run.
    const auto once = [pending = std::make_shared<std::function<void()>>(std::move(followUp))] {
        if (const auto call = std::exchange(*pending, nullptr))
            call();
    };
    future.then(context, once);
    // Watching the source, not the derived future, also covers a producer that drops its promise.
    ixo_async::onTimeout(future, intervals().fetchTimeout, once, context);
}

} // namespace IxoChatEngine
