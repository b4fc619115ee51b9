/*
 * Runs two separate paths: a request goes to the transport on the caller's thread, while arrivals
 * wait in a queue that one dispatcher thread empties. Each path has its own mutex, so a slow send
 * does not hold up arrivals.
 */
#include "platform/serverproxy/Connection.h"

#include "platform/Logging.h"

#include <future>
#include <utility>

namespace ServerProxy {

Transport::~Transport() = default;

Connection &Connection::instance()
{
    static Connection connection;
    return connection;
}

Connection::Connection()
    : m_dispatcher([this] {
          // An empty batch can only mean that the connection is stopping, so it ends the thread.
          for (auto arrivals = takeArrivals(); !arrivals.empty(); arrivals = takeArrivals()) {
              for (const auto &arrival : arrivals)
                  arrival();
          }
      })
{
}

Connection::~Connection()
{
    {
        const std::lock_guard lock(m_arrivalsMutex);
        m_stopping = true;
        // Drops what has not been taken yet; join() still waits for the batch that is running.
        m_arrivals.clear();
    }
    m_arrived.notify_one();
    m_dispatcher.join();
}

void Connection::setTransport(Transport *transport)
{
    const std::lock_guard lock(m_transportMutex);
    m_transport = transport;
}

void Connection::send(const std::shared_ptr<const IRequest> &request)
{
    // Held during the whole send, so a transport must not call setTransport() from its send().
    const std::shared_lock lock(m_transportMutex);
    if (m_transport)
        m_transport->send(request);
    else
        qCWarning(lcServerProxy) << "no transport, request lost, sequence:" << request->GetSequence();
}

void Connection::flush()
{
    const auto reached = std::make_shared<std::promise<void>>();
    const auto future = reached->get_future();
    // The queue keeps its order, so this marker runs after all earlier arrivals. A listener
    // calling flush() would wait for a marker that cannot run before it returns.
    enqueue([reached] { reached->set_value(); });
    future.wait();
}

std::shared_ptr<MessageProcessor> Connection::create(quint32 code)
{
    const auto &creators = MessageProcessor::getCreaterMap();
    const auto found = creators.find(code);
    return found == creators.end() ? nullptr : found->second();
}

void Connection::enqueue(std::function<void()> arrival)
{
    {
        const std::lock_guard lock(m_arrivalsMutex);
        m_arrivals.push_back(std::move(arrival));
    }
    m_arrived.notify_one();
}

std::deque<std::function<void()>> Connection::takeArrivals()
{
    std::unique_lock lock(m_arrivalsMutex);
    m_arrived.wait(lock, [this] { return m_stopping || !m_arrivals.empty(); });
    // Leaves the queue empty and releases the lock on return, so listeners run unlocked and may
    // cause new arrivals.
    return std::exchange(m_arrivals, {});
}

} // namespace ServerProxy
