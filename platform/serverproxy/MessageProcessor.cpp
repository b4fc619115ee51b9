#include "platform/serverproxy/MessageProcessor.h"

ListenAble::~ListenAble() = default;

void ListenAble::setCallbackInvoker(Invoker invoker)
{
    m_invoker = std::move(invoker);
}

void ListenAble::invoke()
{
    if (m_invoker)
        m_invoker(shared_from_this());
}

// Never destroyed: listeners with static storage may outlive any other static.
std::map<unsigned int, MessageProcessor::Creator> &MessageProcessor::getCreaterMap()
{
    static auto *creators = new std::map<unsigned int, Creator>;
    return *creators;
}
