#pragma once

#include "platform/Export.h"
#include "platform/serverproxy/Codes.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>

/// Something that can hand itself to its listeners.
class IXO_PLATFORM_EXPORT ListenAble : public std::enable_shared_from_this<ListenAble>
{
public:
    using Invoker = std::function<void(std::shared_ptr<ListenAble>)>;

    virtual ~ListenAble();

    void setCallbackInvoker(Invoker invoker);
    void invoke();

protected:
    ListenAble() = default;

    // The invoker belongs to the object, not to its value: filling a created message keeps it.
    ListenAble(const ListenAble &other) : enable_shared_from_this(other) {}
    ListenAble &operator=(const ListenAble &) { return *this; }

private:
    Invoker m_invoker;
};

/// A message from the server. Message classes are plain records: a transport fills the fields, the engines
/// read the getters. A class names its code in a static member `messageCode`.
class IXO_PLATFORM_EXPORT MessageProcessor : public ListenAble
{
public:
    using Creator = std::function<std::shared_ptr<MessageProcessor>()>;

    /// The creators by message code. Listeners write it without a lock, each code once, as their library
    /// loads and before any connection delivers; the proxy reads it without one whenever a message arrives.
    static std::map<unsigned int, Creator> &getCreaterMap();

    quint32 GetResponseCode() const { return responseCode; }
    /// In an answer, the sequence of the request.
    quint32 GetSequence() const { return sequence; }
    quint64 GetSourceUID() const { return sourceUid; }

    quint32 responseCode = ResponseCode::Success;
    quint32 sequence = 0;
    quint64 sourceUid = 0;
};

template <typename T>
concept HasMessageCode = requires
{
    T::messageCode;
};
