#pragma once

#include "async/Future.h"
#include "platform/Export.h"
#include "platform/webproxy/IxoNetworkResult.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace WebProxy {
struct HttpJob;
}

/// One HTTP request, made by IxoNetworkUtil and run once. It belongs to no thread, keeps itself alive while
/// it runs, and reports its end exactly once, never inside run().
class IXO_PLATFORM_EXPORT IxoNetworkTask : public QObject, public std::enable_shared_from_this<IxoNetworkTask>
{
    Q_OBJECT

public:
    using Handler = std::function<void(IxoNetworkResultPtr)>;

    explicit IxoNetworkTask(WebProxy::HttpJob job);
    ~IxoNetworkTask() override;

    /// How long the request may go without any progress before it ends with TimeoutError.
    void setTimeout(int msecs);

    /// The future is settled on the network thread, always with a result.
    ixo_async::Future<IxoNetworkResultPtr> run();
    /// Calls \a handler on the thread of \a context, and not at all once that is gone, even when it goes on
    /// another thread while the result is on its way.
    void run(const QPointer<QObject> &context, Handler handler);

    /// The stand-in's own, for its file tasks and the tests; the engines use run(). Calls \a onEnd on the
    /// network thread, where it must not block.
    void start(Handler onEnd);
    /// The stand-in's own, like start(). Ends a running task with OperationCanceledError.
    void abort();

Q_SIGNALS:
    /// Both come from the network thread. Only file transfers report progress; \a total is -1 while unknown.
    void sigProgress(qint64 done, qint64 total);
    void sigTaskOver(IxoNetworkResultPtr result);

private:
    const std::unique_ptr<WebProxy::HttpJob> m_job;
};

using IxoNetworkTaskPtr = std::shared_ptr<IxoNetworkTask>;
