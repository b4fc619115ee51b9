#include "support/ThreadedSingleton.h"

#include "async/Post.h"

#include <QSemaphore>

namespace IxoChatEngine {

QThread *startEventLoop(const QString &name)
{
    auto *thread = new QThread;
    thread->setObjectName(name);

    auto *probe = new QObject;
    probe->moveToThread(thread);
    const auto running = std::make_shared<QSemaphore>();
    ixo_async::post(probe, [probe, running] {
        probe->deleteLater();
        running->release();
    });
    thread->start(QThread::InheritPriority);
    running->acquire();
    return thread;
}

bool stopEventLoop(QThread *thread, QObject *resident, const std::function<void()> &stopping,
                   QDeadlineTimer deadline)
{
    // Only its own thread can hand an object over, and Qt lets no other thread destroy its timers.
    const auto handBack = [resident, caller = QThread::currentThread()] { resident->moveToThread(caller); };
    QObject::connect(thread, &QThread::finished, resident, handBack, Qt::DirectConnection);
    ixo_async::post(resident, [stopping, thread] {
        stopping();
        thread->quit();
    });
    return thread->wait(deadline);
}

} // namespace IxoChatEngine
