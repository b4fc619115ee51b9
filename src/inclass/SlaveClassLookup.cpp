/*
 * Turns a class into a list of its slave classes with their course names, in two rounds of
 * requests. lookUpSlaveClasses asks for the school, course and class ids; its listener then sends
 * one name request per school, and the resulting maps are merged and matched back to the ids.
 * Results travel through promises captured in the listener callbacks, so the caller gets its
 * future at once. In both rounds the listener is registered before the request is sent, so that a
 * quick answer finds it in place.
 */
#include "inclass/SlaveClassLookup.h"

#include "async/WhenAll.h"
#include "listener/CourseNameListener.h"
#include "support/Logging.h"

#include <map>

namespace IxoChatEngine {

namespace {

/// School id, course id and class id of each slave class.
using SlaveClassTriples =
    std::decay_t<decltype(std::declval<GetSlaveClassListResponse>().getSlaveClassList())>;
/// By school id and course id.
using CourseNameMap = std::map<std::pair<quint64, quint64>, QString>;

// The school id is passed in because the courses are keyed here by school and course together. A
// response without success gives an empty map instead of an error, so the classes of other schools
// can still be named.
CourseNameMap courseNamesOf(quint64 schoolId, const GetBatchCourseName::Response &response)
{
    CourseNameMap names;
    if (response.GetResponseCode() != ResponseCode::Success) {
        qCWarning(lcInClass) << "response code:" << Qt::hex << Qt::uppercasedigits
                             << response.GetResponseCode();
        return names;
    }
    for (const auto &course : response.getSuccessCourses())
        names[{schoolId, course.courseId}] = QString::fromStdString(course.courseName);
    return names;
}

ixo_async::Future<CourseNameMap> fetchCourseNames(QObject *receiver, quint64 schoolId,
                                                  const std::vector<quint64> &courseIds)
{
    const GetBatchCourseName request(schoolId, courseIds);
    const ixo_async::Promise<CourseNameMap> promise;
    const auto onBatchCourseName = [promise,
                                    schoolId](const std::shared_ptr<GetBatchCourseName::Response> &response) {
        promise.setValue(courseNamesOf(schoolId, *response));
    };
    const ListenHandle handle =
        listen<GetBatchCourseName::Response>(receiver, request.getRequests(), onBatchCourseName);

    // The callback above is built before the handle exists, so ending the subscription is left to
    // this continuation, which passes the names through unchanged.
    const auto releaseCourseNameListener = [handle](const CourseNameMap &names) {
        handle.unsubscribe();
        return names;
    };
    auto names = promise.getFuture().then(releaseCourseNameListener);
    request.send();
    return names;
}

NamedClasses buildSlaveClassNameList(const SlaveClassTriples &triples,
                                     std::vector<ixo_async::Try<CourseNameMap>> schools)
{
    CourseNameMap names;
    // Each school was asked once and its id is part of the key, so the maps cannot overlap and
    // insert() has no duplicate to drop.
    for (auto &school : schools)
        names.insert(school.value().cbegin(), school.value().cend());

    NamedClasses classes;
    // Keeps the order of the triples and leaves out a class whose course has no name. With (1, 10,
    // 100), (1, 10, 101) and (1, 11, 102), and a name for course 10 only, the list holds classes
    // 100 and 101 under the same name.
    for (const auto &[schoolId, courseId, classId] : triples) {
        if (const auto name = names.find({schoolId, courseId}); name != names.end())
            classes.append({ContactsInClassID(classId, 0, schoolId, courseId), name->second});
    }
    return classes;
}

ixo_async::Future<NamedClasses> requestCourseNamesBySchool(QObject *receiver,
                                                           const SlaveClassTriples &triples)
{
    // One request covers one school, so (1, 10, 100), (1, 11, 101) and (2, 20, 200) become two
    // requests: school 1 with courses 10 and 11, and school 2 with course 20.
    std::map<quint64, std::vector<quint64>> coursesBySchool;
    for (const auto &[schoolId, courseId, classId] : triples)
        coursesBySchool[schoolId].push_back(courseId);

    std::vector<ixo_async::Future<CourseNameMap>> schools;
    schools.reserve(coursesBySchool.size());
    for (const auto &[schoolId, courseIds] : coursesBySchool)
        schools.push_back(fetchCourseNames(receiver, schoolId, courseIds));

    // The triples are captured by value, since this function has returned by the time the names
    // arrive.
    return ixo_async::whenAll(schools.begin(), schools.end())
        .then([triples](std::vector<ixo_async::Try<CourseNameMap>> names) {
            return buildSlaveClassNameList(triples, std::move(names));
        });
}

} // namespace

ixo_async::Future<NamedClasses> lookUpSlaveClasses(QObject *receiver, quint64 schoolId, quint64 courseId,
                                                   quint64 classId)
{
    const ixo_async::Promise<NamedClasses> promise;
    const auto request = JointClass::makeGetSlaveClassListRequest(schoolId, courseId, classId);
    // Shared and still empty when the callback captures it; the result of listen() is stored in it
    // afterwards, so the callback can end its own subscription.
    const auto handle = std::make_shared<ListenHandle>();

    // Other joint-class messages, and answers to other lookups, reach this listener too. Only the
    // sequence number taken from the request tells this lookup's answer apart.
    const auto isOwnSlaveClassResponse =
        [sequence = request->GetSequence()](const std::shared_ptr<JointClass> &message) {
            const auto slaveClassList = message->getRequestSlaveClassListResponse();
            // The order matters: the list pointer is tested before its sequence is read.
            const bool isOwn = message->responseType() == JointClass::SlaveClassList && slaveClassList
                               && slaveClassList->GetSequence() == sequence;
            return isOwn ? message : nullptr;
        };
    const auto onSlaveClassList = [receiver, handle, promise](const std::shared_ptr<JointClass> &message) {
        // One answer is all this lookup waits for, so the subscription ends before the second
        // round starts.
        handle->unsubscribe();
        const auto fulfilSlaveClassList = [promise](const NamedClasses &classes) {
            promise.setValue(classes);
        };
        requestCourseNamesBySchool(receiver, message->getRequestSlaveClassListResponse()->getSlaveClassList())
            .then(fulfilSlaveClassList);
    };
    *handle = listen<JointClass>(receiver, onSlaveClassList, isOwnSlaveClassResponse);

    auto classes = promise.getFuture();
    JointClass::send(request);
    return classes;
}

} // namespace IxoChatEngine
