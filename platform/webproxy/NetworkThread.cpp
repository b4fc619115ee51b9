#include "platform/webproxy/NetworkThread.h"

#include "async/Post.h"
#include "platform/base/Locked.h"
#include "platform/webproxy/HttpExchange.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QThread>

namespace WebProxy::NetworkThread {
namespace {

/// Qt opens six connections to a host. Files take at most four, so that they never starve the short requests;
/// the others wait here, where their time-out doesn't run yet.
constexpr int maxMovingFiles = 4;

class Scheduler : public QObject
{
public:
    ~Scheduler() override { qDeleteAll(findChildren<HttpExchange *>()); }

    void add(HttpJob job)
    {
        auto *exchange = new HttpExchange(std::move(job), this);
        connect(exchange, &HttpExchange::ended, this, [this, exchange] { remove(exchange); });
        m_byOwner.insert(exchange->job().owner, exchange);
        if (exchange->job().movesFile) {
            m_waitingFiles.append(exchange);
            startWaitingFiles();
        } else {
            exchange->start(manager());
        }
    }

    void abort(const void *owner)
    {
        if (HttpExchange *exchange = m_byOwner.value(owner))
            exchange->abort();
    }

private:
    QNetworkAccessManager &manager()
    {
        if (!m_manager)
            m_manager = new QNetworkAccessManager(this);
        return *m_manager;
    }

    void remove(HttpExchange *exchange)
    {
        m_byOwner.remove(exchange->job().owner);
        m_waitingFiles.removeOne(exchange);
        if (m_movingFiles.removeOne(exchange))
            ixo_async::post(this, [this] { startWaitingFiles(); });
        exchange->deleteLater();
    }

    void startWaitingFiles()
    {
        while (m_movingFiles.size() < maxMovingFiles && !m_waitingFiles.isEmpty()) {
            HttpExchange *exchange = m_waitingFiles.takeFirst();
            m_movingFiles.append(exchange);
            exchange->start(manager());
        }
    }

    QNetworkAccessManager *m_manager = nullptr;
    QHash<const void *, HttpExchange *> m_byOwner;
    QList<HttpExchange *> m_waitingFiles;
    QList<HttpExchange *> m_movingFiles;
};

struct Worker
{
    QThread *thread = nullptr;
    Scheduler *scheduler = nullptr;
    bool stopped = false;
};

/// Never destroyed: a request may still be made while the process exits.
IxoBase::Locked<Worker> &worker()
{
    static auto *const locked = new IxoBase::Locked<Worker>;
    return *locked;
}

void stopWorker()
{
    const Worker stopping =
        worker().with([](Worker &held) { return std::exchange(held, {.stopped = true}); });
    stopping.thread->quit();
    stopping.thread->wait();
    delete stopping.thread;
}

void launch(Worker &held)
{
    held.thread = new QThread;
    held.thread->setObjectName(QStringLiteral("WebProxy"));
    held.thread->moveToThread(QCoreApplication::instance()->thread());
    held.scheduler = new Scheduler;
    held.scheduler->moveToThread(held.thread);
    QObject::connect(held.thread, &QThread::finished, held.scheduler, &QObject::deleteLater);
    held.thread->start();
    qAddPostRoutine(stopWorker);
}

template <typename Call>
void postToScheduler(Call call)
{
    worker().with([&](Worker &held) {
        if (held.stopped || !QCoreApplication::instance())
            return;
        if (!held.thread)
            launch(held);
        ixo_async::post(held.scheduler,
                        [scheduler = held.scheduler, call = std::move(call)] { call(*scheduler); });
    });
}

} // namespace

void start(HttpJob job)
{
    postToScheduler([job = std::move(job)](Scheduler &scheduler) { scheduler.add(job); });
}

void abort(const void *owner)
{
    postToScheduler([owner](Scheduler &scheduler) { scheduler.abort(owner); });
}

} // namespace WebProxy::NetworkThread
