#pragma once

#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace CP {

template <typename T>
class ConnectionFactory
{
public:
    virtual ~ConnectionFactory() = default;

    /// Null when it can't be opened. \a index counts the connections asked for before.
    virtual std::shared_ptr<T> create(int index) = 0;
    virtual void destroy(std::shared_ptr<T> connection) = 0;
};

/// Gives each thread a connection of its own, opened when it first asks and kept as long as the pool.
template <typename T>
class ConnectionPool
{
public:
    /// \a size is the number of threads to expect; it bounds nothing.
    ConnectionPool(unsigned size, std::shared_ptr<ConnectionFactory<T>> factory)
        : m_factory(std::move(factory))
    {
        m_connections.reserve(size);
    }

    ~ConnectionPool()
    {
        for (auto &[thread, connection] : m_connections)
            m_factory->destroy(std::move(connection));
    }

    /// Null for good on a thread whose connection did not open.
    std::shared_ptr<T> acquire()
    {
        const std::lock_guard lock(m_mutex);
        const auto [entry, isNew] = m_connections.try_emplace(std::this_thread::get_id());
        if (isNew)
            entry->second = m_factory->create(int(m_connections.size()) - 1);
        return entry->second;
    }

    /// Lets go of the handle; the connection stays its thread's.
    void release(std::shared_ptr<T>) {}

private:
    const std::shared_ptr<ConnectionFactory<T>> m_factory;
    std::mutex m_mutex;
    std::unordered_map<std::thread::id, std::shared_ptr<T>> m_connections;
};

} // namespace CP
