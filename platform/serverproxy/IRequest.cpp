#include "platform/serverproxy/IRequest.h"

#include "platform/serverproxy/Connection.h"

#include <atomic>

namespace {

quint32 nextRequestSequence()
{
    static std::atomic<quint32> last = 0;
    const quint32 sequence = ++last;
    return sequence != 0 ? sequence : ++last;
}

} // namespace

IRequest::IRequest() : m_sequence(nextRequestSequence()) {}

IRequest::~IRequest() = default;

void IRequest::submit(const std::shared_ptr<const IRequest> &request)
{
    ServerProxy::Connection::instance().send(request);
}
