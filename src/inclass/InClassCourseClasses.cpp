/*
 * Asks for the classes of a course and passes the listed ones to the view, if the answer's course
 * and school match a noted request.
 */
#include "inclass/InClassCourseClasses.h"

#include "IxoChatEngine/ChatInClassEngine.h"
#include "transfer/ListedClasses.h"

namespace IxoChatEngine {

InClassCourseClasses::InClassCourseClasses(ChatInClassEngine &engine) : m_engine(engine) {}

void InClassCourseClasses::requestCourseClass(quint64 courseId, quint64 schoolId)
{
    // Noted before sending, so that a quick answer finds its request.
    m_requests.with([&](auto &requests) {
        requests.append({courseId, schoolId});
        m_requestBound.trim(requests);
    });
    GetCourseClassList(schoolId, courseId).send();
}

void InClassCourseClasses::onGetCourseClassList(const GetCourseClassList::Response &response)
{
    // One entry goes for each answer: two equal requests let two answers through, and a third is
    // ignored.
    if (!m_requests.with([&](auto &requests) {
            return requests.removeOne({response.GetCourseID(), response.GetSID()});
        }))
        return;

    NamedClasses classes;
    for (const ServerProxy::ClassInfo &info : response.GetClassInfoList()) {
        if (isListedClass(info))
            classes.append(
                {ContactsInClassID(info.getCID(), 0, 0, 0), QString::fromStdString(info.getClassName())});
    }
    Q_EMIT m_engine.receiveCourseClass(classes);
}

} // namespace IxoChatEngine
