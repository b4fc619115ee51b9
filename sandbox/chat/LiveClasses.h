#pragma once

#include "platform/common/ContactsInClassID.h"
#include "platform/serverproxy/CourseMessages.h"

#include <QString>

#include <memory>

namespace Sandbox {

class Switchboard;
class WebService;

/// The live classes of the chat server and the web service: acknowledges the user's requests, keeps and
/// serves each class's history, knows the courses, and plays the other members. Safe from any thread.
class LiveClasses
{
public:
    using ClassID = IxoEngine::ContactsInClassID;

    /// What an acknowledgement carries as its transport sequence. Its tag is always the request's.
    enum class AckSequence {
        /// The request's own.
        Echoed,
        /// None: 0.
        Left,
        /// The server's own numbering, one past the request's: it names the client's next request.
        Own,
    };

    static inline const QLatin1String historyPath{"classroomchat/getChatList"};

    LiveClasses(Switchboard &server, WebService &web);

    // What others do. Each goes into the history, is announced to the client and returns its main id.
    quint32 say(const ClassID &id, quint64 talker, const QString &text);
    quint32 recall(const ClassID &id, quint64 operatorUid, quint32 target);
    quint32 hideOrRecover(const ClassID &id, quint64 operatorUid, quint32 target, bool hides);

    /// Like say(), while the client was away: it finds the message only in the history.
    quint32 remember(const ClassID &id, quint64 talker, const QString &text);

    /// A course with an empty name is unknown to the name service.
    void addSlaveClass(quint64 masterClassId, const ClassID &slave, const QString &courseName);
    void setCourseClasses(quint64 courseId, const std::vector<ServerProxy::ClassInfo> &classes);
    /// Echoed until set.
    void setAckSequence(AckSequence sequence);

private:
    /// Shared with the handlers, which the servers keep.
    class State;

    void acknowledgeRequests(Switchboard &server);
    void answerCourseRequests(Switchboard &server);

    const std::shared_ptr<State> m_state;
};

} // namespace Sandbox
