/*
 * Defines the requests about courses and classes together with the messages that answer them.
 * Answers with a code are created through the connection's creator map; a JointClass has none and
 * goes through the callback registry. Course names may come in several parts, which the listener
 * merges into one response, and a slave-class list travels inside a JointClass.
 */
#pragma once

#include "platform/serverproxy/IRequest.h"
#include "platform/serverproxy/MessageProcessor.h"

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace ServerProxy {

// One class of a course, as GetCourseClassList::Response lists it. The name is returned by
// reference, so it lives only as long as this record.
struct ClassInfo
{
    quint64 getCID() const { return classId; }
    const std::string &getClassName() const { return name; }
    quint8 getType() const { return type; }
    quint32 getClassIndex() const { return index; }
    quint8 getStatus() const { return status; }

    quint64 classId = 0;
    std::string name;
    quint8 type = 0;
    quint32 index = 0;
    quint8 status = 0;
};

} // namespace ServerProxy

struct GetCourseClassList : Sendable<GetCourseClassList>
{
    struct Response : MessageProcessor
    {
        // The creator entered under this code must make this very type: the connection casts the
        // result to it without a check and then assigns the arrived message to it.
        static constexpr quint32 messageCode = MessageCode::CourseClassList;

        quint64 GetSID() const { return schoolId; }
        quint64 GetCourseID() const { return courseId; }
        const std::vector<ServerProxy::ClassInfo> &GetClassInfoList() const { return classes; }

        quint64 schoolId = 0;
        quint64 courseId = 0;
        std::vector<ServerProxy::ClassInfo> classes;
    };

    GetCourseClassList(quint64 schoolId, quint64 courseId) : schoolId(schoolId), courseId(courseId) {}

    quint64 schoolId;
    quint64 courseId;
};

struct GetBatchCourseName : Sendable<GetBatchCourseName>
{
    struct Course
    {
        quint64 courseId = 0;
        std::string courseName;
    };

    /// Never arrives itself: the listener assembles it from its parts.
    struct Response : MessageProcessor
    {
        // The part that does arrive, which is why the code is here and not in the enclosing
        // Response.
        struct SingleResponse : MessageProcessor
        {
            static constexpr quint32 messageCode = MessageCode::CourseNames;

            /// Not 0 while more parts of the same request follow.
            quint8 GetContinue() const { return more; }

            // The default of 0 marks the last part, so an answer that comes whole needs no special
            // case.
            quint8 more = 0;
            std::vector<Course> courses;
        };

        /// A failing part's code becomes the response's.
        void addSingleResponse(const std::shared_ptr<SingleResponse> &part)
        {
            // Appends in the order of the calls and removes no duplicates: parts of 50 and 20
            // courses give 70. The courses of a failing part are kept as well.
            courses.insert(courses.end(), part->courses.begin(), part->courses.end());
            // A later success does not clear an earlier failure, but a later failure replaces it:
            // codes 0, 5, 0 leave 5, and 5, 7 leave 7.
            if (part->responseCode != ResponseCode::Success)
                responseCode = part->responseCode;
        }

        const std::vector<Course> &getSuccessCourses() const { return courses; }

        std::vector<Course> courses;
    };

    GetBatchCourseName(quint64 schoolId, std::vector<quint64> courseIds)
        : schoolId(schoolId),
          courseIds(std::move(courseIds))
    {
    }

    /// The sequences that the parts of the answer carry.
    std::set<unsigned int> getRequests() const { return {GetSequence()}; }

    quint64 schoolId;
    std::vector<quint64> courseIds;
};

struct GetSlaveClassListRequest : Sendable<GetSlaveClassListRequest>
{
    GetSlaveClassListRequest(quint64 schoolId, quint64 courseId, quint64 classId)
        : schoolId(schoolId),
          courseId(courseId),
          classId(classId)
    {
    }

    quint64 schoolId;
    quint64 courseId;
    quint64 classId;
};

// Has no code and is no envelope itself: listeners get it from the JointClass that carries it.
struct GetSlaveClassListResponse : MessageProcessor
{
    /// School id, course id, class id.
    using SlaveClass = std::tuple<quint64, quint64, quint64>;

    const std::vector<SlaveClass> &getSlaveClassList() const { return slaveClasses; }

    std::vector<SlaveClass> slaveClasses;
};

/// The envelope of the double-teacher service's answers. It has no code: the proxy dispatches it itself.
struct JointClass : MessageProcessor
{
    enum ResponseType {
        // The default, which goes with a null slaveClassList.
        NoResponse = 0,
        SlaveClassList = 1,
    };

    static std::shared_ptr<GetSlaveClassListRequest>
    makeGetSlaveClassListRequest(quint64 schoolId, quint64 courseId, quint64 classId)
    {
        return std::make_shared<GetSlaveClassListRequest>(schoolId, courseId, classId);
    }
    static void send(const std::shared_ptr<GetSlaveClassListRequest> &request) { request->send(); }

    ResponseType responseType() const { return type; }
    /// Null unless the answer carries a slave-class list.
    std::shared_ptr<GetSlaveClassListResponse> getRequestSlaveClassListResponse() const
    {
        return slaveClassList;
    }

    // Nothing ties the type to the pointer below. Whoever fills an answer must set both, or a
    // listener that trusts the type may meet a null list.
    ResponseType type = NoResponse;
    std::shared_ptr<GetSlaveClassListResponse> slaveClassList;
};
