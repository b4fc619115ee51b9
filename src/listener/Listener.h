#pragma once

#include "listener/Callbackers.h"
#include "listener/MessageCodes.h"

namespace IxoChatEngine {

/// One entry in the callback registry, for as long as it lives. It also teaches the proxy to create a T.
template <typename T, typename = void>
class Listener
{
public:
    /// \a callback runs on the dispatching thread, and only while \a owner exists.
    Listener(MessageCallback<T> callback, MessageFilter<T> filter, std::weak_ptr<void> owner)
        : m_callback(std::make_shared<MessageCallback<T>>(
            [callback = std::move(callback), owner = std::move(owner)](std::shared_ptr<T> message) {
                if (const auto alive = owner.lock(); alive && callback)
                    callback(std::move(message));
            }))
    {
        static_assert(sizeof(ListenedCode<T>) != 0, "a class that the engine listens for has its code");
        Callbackers::add<T>(m_callback, std::move(filter));
        if constexpr (requires { ListenedCode<T>::value; }) {
            // Naming the flag has it set as the library loads, which enters the creator: this call only finds
            // it then.
            static_cast<void>(s_creatorEntered);
            registerCreator(ListenedCode<T>::value);
        }
    }

    Listener(MessageCallback<T> callback, std::weak_ptr<void> owner)
        : Listener(std::move(callback), {}, std::move(owner))
    {
    }

    ~Listener()
    {
        m_callback.reset();
        Callbackers::purgeExpired<T>();
    }

    Q_DISABLE_COPY_MOVE(Listener)

    /// Enters the creator of T under \a code, unless the code has one: an entry is never written again, since
    /// the proxy reads the map on its own thread whenever a message arrives. Takes no lock: the map is the
    /// proxy's.
    static void registerCreator(quint32 code)
    {
        MessageProcessor::getCreaterMap().try_emplace(code, &create);
    }

private:
    // Set while the library (or the program that holds this code) loads, before any connection can deliver:
    // the one write to the map for T happens where no arrival can race with it, and the subscriptions made
    // later, one-shots included, only read it.
    static inline const bool s_creatorEntered = (registerCreator(ListenedCode<T>::value), true);

    static std::shared_ptr<MessageProcessor> create()
    {
        auto message = std::make_shared<T>();
        message->setCallbackInvoker([](std::shared_ptr<ListenAble> self) {
            Callbackers::dispatch(std::static_pointer_cast<T>(std::move(self)));
        });
        return message;
    }

    std::shared_ptr<MessageCallback<T>> m_callback;
};

} // namespace IxoChatEngine
