#include "listener/CourseNameListener.h"

namespace IxoChatEngine {

using CourseNameListener = Listener<GetBatchCourseName::Response>;

/// Needs no lock: the proxy dispatches one message at a time.
struct CourseNameListener::State
{
    void onSingleResponse(const std::shared_ptr<Response::SingleResponse> &part)
    {
        if (response.GetResponseCode() != ResponseCode::Success)
            return;
        if (!requests.empty() && !requests.contains(part->GetSequence()))
            return;

        response.addSingleResponse(part);
        if (!part->GetContinue())
            unfinished.erase(part->GetSequence());
        // A copy, because further parts may come while the receiver's thread reads it.
        if (allFinished() || part->GetResponseCode() != ResponseCode::Success)
            callback(std::make_shared<Response>(response));
    }

    bool allFinished() const { return unfinished.empty(); }

    MessageCallback<Response> callback;
    std::set<unsigned int> requests;
    std::set<unsigned int> unfinished = requests;
    Response response{};
};

CourseNameListener::Listener(MessageCallback<Response> callback, const std::set<unsigned int> &requests,
                             std::weak_ptr<void> owner)
    : m_partListener([state = State{std::move(callback), requests}](
                         const auto &part) mutable { state.onSingleResponse(part); },
                     std::move(owner))
{
}

} // namespace IxoChatEngine
