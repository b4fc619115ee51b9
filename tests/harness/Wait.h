#pragma once

#include <functional>

class QObject;

namespace Testing {

/// Runs this thread's events until \a condition holds. False when it still doesn't after a generous time.
[[nodiscard]] bool waitUntil(const std::function<bool()> &condition);

/// Returns once \a object's thread has worked off what was posted to it so far, and this thread what came
/// back. This is how a test shows that something did not happen, without sleeping.
void drain(QObject *object);

/// Runs \a first on this thread and \a second on another, which starts a moment after \a first, so that both
/// are under way at once when \a first takes a while.
void runTogether(const std::function<void()> &first, const std::function<void()> &second);

} // namespace Testing
