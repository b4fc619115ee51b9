#pragma once

#include "platform/serverproxy/CourseMessages.h"
#include "support/ListBound.h"
#include "support/Locked.h"
#include "support/Logging.h"
#include "support/Namespaces.h"

#include <QList>
#include <QPair>

namespace IxoEngine {
class ChatEngine;
}

namespace IxoChatEngine {

class InClassCache;

/// The facade's in-class slots that need more than the cache. Any thread.
class ClassQueries
{
public:
    /// A late answer is still taken, so unanswered requests have no time limit; at most this many wait.
    static constexpr std::size_t requestBound = 1'000;

    ClassQueries(ChatEngine &engine, InClassCache &cache);

    void subscribe();

    void requestCourseClass(quint64 courseId, quint64 schoolId);
    void updateChatMsgInClass(int key, const QString &msgID, quint64 opUID, quint64 sender, int time,
                              const QString &originalMsg);
    static int getCurMsgIdInClass();

private:
    void onGetCourseClassList(const GetCourseClassList::Response &response);

    ChatEngine &m_engine;
    InClassCache &m_cache;
    /// The course and school of each unanswered request. The in-class engine's answers arrive here too.
    Locked<QList<QPair<quint64, quint64>>> m_courseClassRequests;
    ListBound m_requestBound{requestBound, lcSessions, "course class requests that await their answer"};
};

} // namespace IxoChatEngine
