#pragma once

#include <QSemaphore>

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

/// Keeps \a object's thread busy from construction until release(), as a thread that is stuck would be.
class Occupied
{
public:
    explicit Occupied(QObject *object);
    void release() { m_blocker.release(); }

private:
    QSemaphore m_blocker;
};

} // namespace Testing
