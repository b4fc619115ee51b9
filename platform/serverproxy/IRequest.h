#pragma once

#include "platform/Export.h"

#include <memory>

/// A request to the server. Request classes are plain records that own their bytes.
class IXO_PLATFORM_EXPORT IRequest
{
public:
    virtual ~IRequest();

    /// Unique from construction on, and never 0. The answer carries it.
    quint32 GetSequence() const { return m_sequence; }

protected:
    IRequest();
    IRequest(const IRequest &) = default;
    IRequest &operator=(const IRequest &) = default;

    static void submit(const std::shared_ptr<const IRequest> &request);

private:
    quint32 m_sequence;
};

/// Gives the request class \a Self its send().
template <typename Self, typename Base = IRequest>
class Sendable : public Base
{
public:
    using Base::Base;

    /// Hands a copy to the transport. No answer is ever delivered inside this call.
    void send() const { IRequest::submit(std::make_shared<const Self>(static_cast<const Self &>(*this))); }
};
