#include "support/ThreadedSingleton.h"

#include "async/Post.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QTimer>

namespace IxoChatEngine {

QThread *startEventLoop(const QString &name)
{
    // Qt delivers no event without one, so the thread would never report its loop running.
    if (!QCoreApplication::instance())
        qFatal("%s cannot start without a QCoreApplication: construct one before the first instance()",
               qPrintable(name));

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
    const auto handBack = [resident, caller = QThread::currentThread()] {
        // A timer that moves while it runs leaks Qt's note to restart it.
        QList<QTimer *> timers = resident->findChildren<QTimer *>();
        if (auto *itself = qobject_cast<QTimer *>(resident))
            timers << itself;
        for (QTimer *timer : std::as_const(timers))
            timer->stop();
        resident->moveToThread(caller);
    };
    QObject::connect(thread, &QThread::finished, resident, handBack, Qt::DirectConnection);
    ixo_async::post(resident, [stopping, thread] {
        stopping();
        thread->quit();
    });
    return thread->wait(deadline);
}

} // namespace IxoChatEngine
