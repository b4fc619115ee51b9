#include "platform/serverproxy/Callbackers.h"

// Both are never destroyed: listeners with static storage may outlive any other static.
std::map<std::string, std::list<std::shared_ptr<Callbackers::CallbackerWrapperBase>>> &
Callbackers::s_callbackers()
{
    static auto *entries = new std::map<std::string, std::list<std::shared_ptr<CallbackerWrapperBase>>>;
    return *entries;
}

std::mutex &Callbackers::s_callbackersMutex()
{
    static auto *mutex = new std::mutex;
    return *mutex;
}
