#include "platform/serverproxy/Callbackers.h"

void Callbackers::append(const std::type_info &type, std::shared_ptr<CallbackerWrapperBase> entry)
{
    const std::lock_guard lock(s_callbackersMutex());
    s_callbackers()[type.name()].push_back(std::move(entry));
}

void Callbackers::purgeExpired(const std::type_info &type)
{
    const std::lock_guard lock(s_callbackersMutex());
    s_callbackers()[type.name()].remove_if([](const auto &entry) { return entry->expired(); });
}

Callbackers::Entries Callbackers::entriesOf(const std::type_info &type)
{
    const std::lock_guard lock(s_callbackersMutex());
    return s_callbackers()[type.name()];
}

// Both are never destroyed: listeners with static storage may outlive any other static.
std::map<std::string, Callbackers::Entries> &Callbackers::s_callbackers()
{
    static auto *entries = new std::map<std::string, Entries>;
    return *entries;
}

std::mutex &Callbackers::s_callbackersMutex()
{
    static auto *mutex = new std::mutex;
    return *mutex;
}
