#pragma once

#include <QDeadlineTimer>
#include <QReadWriteLock>
#include <QThread>

#include <atomic>
#include <functional>
#include <utility>

namespace IxoChatEngine {

/// Returns a new thread whose event loop is already running. Without a QCoreApplication it stops the
/// process with a message that says so.
QThread *startEventLoop(const QString &name);

/// Lets \a thread work off the queue of \a resident, runs \a stopping there and ends it. False when it
/// has not ended by \a deadline.
bool stopEventLoop(QThread *thread, QObject *resident, const std::function<void()> &stopping,
                   QDeadlineTimer deadline);

/// The life cycle of a singleton that lives on a thread of its own, over the class's three statics.
template <typename T>
struct ThreadedSingleton
{
    using Hook = std::function<void(T &)>;

    std::atomic<T *> &published;
    QThread *&thread;
    QReadWriteLock &lock;

    /// The object; the first call makes it with \a create, on the calling thread.
    ///
    /// \a started runs on the calling thread too, once the object has moved and before anyone else can see
    /// it. Subscribe to server messages there: they then always find a running event loop. Post the start
    /// of a timer from there: the calling thread may be one that Qt did not start, where no timer runs.
    template <typename Create>
    T *instance(const char *threadName, Create create, const Hook &started = {}) const
    {
        if (T *existing = published.load())
            return existing;

        const QWriteLocker locker(&lock);
        if (!published.load()) {
            thread = startEventLoop(QLatin1String(threadName));
            T *object = create();
            object->moveToThread(thread);
            if (started)
                started(*object);
            published.store(object);
        }
        return published.load();
    }

    /// Ends the thread and destroys the object on the calling thread.
    ///
    /// \a stopping is the last call of the object's event loop: the place to end subscriptions. When the
    /// thread misses \a deadline, nothing is destroyed and the answer is false.
    bool release(const Hook &stopping = {}, QDeadlineTimer deadline = QDeadlineTimer::Forever) const
    {
        const QWriteLocker locker(&lock);
        T *object = published.load();
        if (!object)
            return true;

        const auto lastCall = [stopping, object] {
            if (stopping)
                stopping(*object);
        };
        if (!stopEventLoop(thread, object, lastCall, deadline))
            return false;

        // Still published: workers that the destructor joins may ask for the instance until then.
        delete object;
        published.store(nullptr);
        delete std::exchange(thread, nullptr);
        return true;
    }
};

} // namespace IxoChatEngine
