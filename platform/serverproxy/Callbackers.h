#pragma once

#include "platform/serverproxy/MessageProcessor.h"

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

/// The process-wide registry of who waits for which message class. The proxy keeps its storage, one list of
/// entries for each class under the class's run-time type name and one mutex over all of it; the listener
/// support defines the entries and the three operations, for every class that it listens for. The proxy
/// dispatches the classes that have no code (JointClass) itself, through the same operation.
class IXO_PLATFORM_EXPORT Callbackers
{
public:
    class CallbackerWrapperBase
    {
    public:
        virtual ~CallbackerWrapperBase() = default;
    };

    template <typename T>
    class CallbackerWrapper;

    template <typename T>
    static void add(std::shared_ptr<std::function<void(std::shared_ptr<T>)>> callback,
                    std::function<std::shared_ptr<ListenAble>(std::shared_ptr<T>)> filter);
    template <typename T>
    static void purgeExpired();
    template <typename T>
    static void dispatch(std::shared_ptr<T> message);

private:
    static std::map<std::string, std::list<std::shared_ptr<CallbackerWrapperBase>>> &s_callbackers();
    static std::mutex &s_callbackersMutex();
};
