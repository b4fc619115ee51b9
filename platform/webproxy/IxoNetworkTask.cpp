#include "platform/webproxy/IxoNetworkTask.h"

#include "platform/webproxy/IxoNetworkConfig.h"
#include "platform/webproxy/NetworkThread.h"

IxoNetworkTask::IxoNetworkTask(WebProxy::HttpJob job)
    : m_job(std::make_unique<WebProxy::HttpJob>(std::move(job)))
{
    [[maybe_unused]] static const int registered[] = {
        qRegisterMetaType<IxoNetworkResultPtr>(),
        qRegisterMetaType<IxoNetworkResultPtr>("std::shared_ptr<IxoNetworkResult>")};

    m_job->timeout = IxoNetworkConfig::timeout();
    // Whichever thread lets go last destroys it.
    moveToThread(nullptr);
}

IxoNetworkTask::~IxoNetworkTask() = default;

void IxoNetworkTask::setTimeout(int msecs)
{
    m_job->timeout = std::chrono::milliseconds(msecs);
}

ixo_async::Future<IxoNetworkResultPtr> IxoNetworkTask::run()
{
    const ixo_async::Promise<IxoNetworkResultPtr> promise;
    auto future = promise.getFuture();
    start([promise](IxoNetworkResultPtr result) { promise.setValue(std::move(result)); });
    return future;
}

void IxoNetworkTask::run(const QPointer<QObject> &context, Handler handler)
{
    // The future reaches the context through a mailbox that its end closes, so that no result is queued to
    // an object that is being destroyed.
    run().then(context,
               [handler = std::move(handler)](IxoNetworkResultPtr result) { handler(std::move(result)); });
}

void IxoNetworkTask::start(Handler onEnd)
{
    WebProxy::HttpJob job = *m_job;
    job.owner = this;
    job.onProgress = [this](qint64 done, qint64 total) { Q_EMIT sigProgress(done, total); };
    job.onEnd = [self = shared_from_this(), onEnd = std::move(onEnd)](const IxoNetworkResultPtr &result) {
        Q_EMIT self->sigTaskOver(result);
        if (onEnd)
            onEnd(result);
    };
    WebProxy::NetworkThread::start(std::move(job));
}

void IxoNetworkTask::abort()
{
    WebProxy::NetworkThread::abort(this);
}
