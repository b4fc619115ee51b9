#pragma once

#include "platform/serverproxy/Connection.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <typeindex>

namespace Sandbox {

/// The proxy's transport while it lives: records each request and hands it to the handler of its class.
///
/// refuse(), delay() and staySilent() take a request class or a base of several, by default all requests.
/// The latest order that fits a request holds.
class Switchboard : private ServerProxy::Transport
{
public:
    Switchboard();
    ~Switchboard() override;
    Q_DISABLE_COPY_MOVE(Switchboard)

    /// Replaces the handler of \a Request. It runs on the sender's thread.
    template <typename Request>
    void handle(std::function<void(const Request &)> handler)
    {
        const std::lock_guard lock(m_mutex);
        m_handlers[typeid(Request)] = [handler](const IRequest &request) {
            handler(static_cast<const Request &>(request));
        };
    }

    /// The requests of a class so far, oldest first.
    template <typename Request>
    std::vector<Request> requests() const
    {
        const std::lock_guard lock(m_mutex);
        std::vector<Request> found;
        for (const auto &request : m_recorded) {
            if (const auto *typed = dynamic_cast<const Request *>(request.get()))
                found.push_back(*typed);
        }
        return found;
    }
    /// How many requests of any class were recorded so far.
    std::size_t requestCount() const
    {
        const std::lock_guard lock(m_mutex);
        return m_recorded.size();
    }
    void setRecording(bool recording);

    template <typename Request = IRequest>
    void refuse(quint32 code)
    {
        addOrder({&isA<Request>, Reaction::Answer, code});
    }
    /// Holds requests back until restore().
    template <typename Request = IRequest>
    void delay()
    {
        addOrder({&isA<Request>, Reaction::Hold});
    }
    template <typename Request = IRequest>
    void staySilent()
    {
        addOrder({&isA<Request>, Reaction::Drop});
    }
    /// The first send of a \a Request from this thread returns only once \a linger has run, after the request
    /// was answered: a transport whose write returns late.
    template <typename Request>
    void lingerOnce(std::function<void()> linger)
    {
        const auto lingered = std::make_shared<std::atomic_bool>(false);
        setLinger([=, sender = std::this_thread::get_id()](const IRequest &request) {
            if (std::this_thread::get_id() == sender && isA<Request>(request) && !lingered->exchange(true))
                linger();
        });
    }
    /// Forgets the orders, a linger among them, and answers what was held back.
    void restore();
    /// Answers what was held back, in order, under the orders that hold now, which stay.
    void answerHeld();

    /// The code that a handler should answer \a request with.
    quint32 resultFor(const IRequest &request) const;

    template <typename Message>
    static void deliver(Message message)
    {
        ServerProxy::Connection::instance().deliver(std::move(message));
    }
    /// Returns once all that was delivered is in the receivers' queues.
    static void flush();

protected:
    /// Waits for running handlers. For a subclass whose handlers use its members.
    static void unplug();

private:
    using RequestPtr = std::shared_ptr<const IRequest>;

    enum class Reaction {
        Answer,
        Hold,
        Drop,
    };

    struct Order
    {
        bool (*fits)(const IRequest &) = nullptr;
        Reaction reaction = Reaction::Answer;
        quint32 code = ResponseCode::Success;
    };

    template <typename Request>
    static bool isA([[maybe_unused]] const IRequest &request)
    {
        if constexpr (std::is_same_v<Request, IRequest>)
            return true;
        else
            return dynamic_cast<const Request *>(&request) != nullptr;
    }

    void send(const RequestPtr &request) override;
    void setLinger(std::function<void(const IRequest &)> linger);
    void answer(const IRequest &request) const;
    void addOrder(const Order &order);
    Order orderFor(const IRequest &request) const;

    mutable std::mutex m_mutex;
    std::map<std::type_index, std::function<void(const IRequest &)>> m_handlers;
    std::vector<Order> m_orders;
    std::vector<RequestPtr> m_recorded;
    std::vector<RequestPtr> m_held;
    std::function<void(const IRequest &)> m_linger;
    bool m_recording = true;
};

} // namespace Sandbox
