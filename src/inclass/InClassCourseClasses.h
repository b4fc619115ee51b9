#pragma once

#include "inclass/InClassTypes.h"
#include "platform/serverproxy/CourseMessages.h"
#include "support/ListBound.h"
#include "support/Locked.h"
#include "support/Logging.h"

namespace IxoChatEngine {

/// Asks for the classes of a course, and picks its own answers from those that every listener hears.
class InClassCourseClasses
{
public:
    /// A late answer is still taken, so unanswered requests have no time limit; at most this many wait.
    static constexpr std::size_t requestBound = 1'000;

    explicit InClassCourseClasses(ChatInClassEngine &engine);

    void requestCourseClass(quint64 courseId, quint64 schoolId);
    void onGetCourseClassList(const GetCourseClassList::Response &response);

private:
    ChatInClassEngine &m_engine;
    /// Course id and school id, once for each unanswered request.
    Locked<QList<QPair<quint64, quint64>>> m_requests;
    ListBound m_requestBound{requestBound, lcInClass, "course class requests that await their answer"};
};

} // namespace IxoChatEngine
