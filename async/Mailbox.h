#pragma once

#include "async/Post.h"

#include <QThread>

#include <memory>
#include <mutex>

namespace ixo_async {

/// Reaches an object's thread from any other, even while that object is being destroyed. A QPointer can't:
/// the object may go between the test and the use.
class Mailbox
{
public:
    /// \a owner is null, or alive during this call.
    explicit Mailbox(QObject *owner) : m_address(std::make_shared<Address>())
    {
        m_address->owner = owner;
        if (!owner)
            return;
        m_watch = QObject::connect(owner, &QObject::destroyed, [address = m_address] {
            const std::lock_guard lock(address->mutex);
            address->owner = nullptr;
        });
    }
    ~Mailbox() { QObject::disconnect(m_watch); }
    Q_DISABLE_COPY_MOVE(Mailbox)

    /// Queues \a call on the owner's thread, or drops it when the owner has gone.
    template <typename Call>
    void post(Call &&call) const
    {
        const std::lock_guard lock(m_address->mutex);
        if (m_address->owner)
            ixo_async::post(m_address->owner, std::forward<Call>(call));
    }

    /// The same, but runs \a call at once when this is the owner's thread.
    template <typename Call>
    void dispatch(Call &&call) const
    {
        if (isOwnersThread())
            call();
        else
            post(std::forward<Call>(call));
    }

private:
    struct Address
    {
        std::mutex mutex;
        QObject *owner = nullptr;
    };

    bool isOwnersThread() const
    {
        const std::lock_guard lock(m_address->mutex);
        return m_address->owner && m_address->owner->thread() == QThread::currentThread();
    }

    const std::shared_ptr<Address> m_address;
    QMetaObject::Connection m_watch;
};

} // namespace ixo_async
