#pragma once

#include "listener/Listen.h"
#include "platform/serverproxy/CourseMessages.h"

namespace IxoChatEngine {

/// Assembles the answer to some course-name requests from its parts.
template <>
class Listener<GetBatchCourseName::Response, void>
{
public:
    using Response = GetBatchCourseName::Response;

    Listener(MessageCallback<Response> callback, const std::set<unsigned int> &requests,
             std::weak_ptr<void> owner);

private:
    struct State;

    Listener<Response::SingleResponse> m_partListener;
};

/// Calls \a callback on \a receiver's thread once each of the \a requests has had its last part, or one part
/// has failed. With no requests named, every part counts.
template <std::same_as<GetBatchCourseName::Response> T>
ListenHandle listen(const QPointer<QObject> &receiver, const std::set<unsigned int> &requests,
                    MessageCallback<T> callback)
{
    return listen_detail::subscribe<T>(
        receiver, callback, [&](MessageCallback<T> forward, std::weak_ptr<void> token) {
            return std::make_shared<Listener<T>>(std::move(forward), requests, std::move(token));
        });
}

} // namespace IxoChatEngine
