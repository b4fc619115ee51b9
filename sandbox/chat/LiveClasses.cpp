/*
 * Plays the server of live classes: it keeps a chat history for each class, acknowledges the
 * user's requests, delivers what other members do, and answers course queries and the web request
 * for history pages. The data lives in a State that the handlers share by pointer, so it lasts as
 * long as any of them does; the switchboard is captured by reference and has to outlive the
 * handlers using it. A record's main id is its position in the class's history, counted from 1, so
 * records may be changed in place but never removed or reordered.
 */
#include "sandbox/chat/LiveClasses.h"

// The joint-class answer goes to the registry through the listener support's dispatch, as a client's proxy
// is built with it.
#include "IxoChatEngine/CallbackRegistry.h"
#include "platform/base/IxoTime.h"
#include "platform/base/Locked.h"
#include "platform/core/CoreEngine.h"
#include "platform/serverproxy/InClassMessages.h"
#include "sandbox/chat/Switchboard.h"
#include "sandbox/web/WebService.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <atomic>

namespace Sandbox {

namespace {

// Holds messages and commands alike. It is filled by position in places, as {id, talker, command},
// so the order of the first fields matters.
struct ClassRecord
{
    LiveClasses::ClassID id;
    quint64 talker = 0;
    quint32 command = MessageCode::InClassChat;
    quint16 type = 0;
    QByteArray option = {};
    QByteArray data = {};
    // 0 until State::store() sets it.
    quint32 mainId = 0;
    // Evaluated for each new record, so the time is that of its construction, not of its storing.
    quint32 time = quint32(IxoTime::getSecsSinceEpoch());
    // Not owned: only string literals, or others that outlive the record, may go here.
    const char *status = "Read";
    quint64 handler = 0;
};

ClassRecord classTextRecord(const LiveClasses::ClassID &id, quint64 talker, const QString &text)
{
    const QJsonObject option{{QStringLiteral("content"), text}};
    return {.id = id, .talker = talker, .option = QJsonDocument(option).toJson(QJsonDocument::Compact)};
}

// The 64-bit ids go out as decimal strings, since a reader that holds JSON numbers as doubles
// would round them above 2^53. The 32-bit main id and time stay numbers. An option that does not
// parse as a JSON object comes out as an empty one.
QJsonObject classRecordJson(const ClassRecord &record)
{
    return {
        {QStringLiteral("Cmd"), int(record.command)},
        {QStringLiteral("SourceUID"), QString::number(record.talker)},
        {QStringLiteral("CID"), QString::number(record.id.id())},
        {QStringLiteral("SID"), QString::number(record.id.schoolId())},
        {QStringLiteral("CourseID"), QString::number(record.id.courseId())},
        {QStringLiteral("GroupID"), record.id.groupId()},
        {QStringLiteral("Timestamp"), qint64(record.time)},
        {QStringLiteral("MsgID"), qint64(record.mainId)},
        {QStringLiteral("MsgSubID"), qint64(record.mainId)},
        {QStringLiteral("Option"), QJsonDocument::fromJson(record.option).object()},
        {QStringLiteral("Type"), record.type},
        {QStringLiteral("Status"), QLatin1String(record.status)},
        {QStringLiteral("HandlerUID"), QString::number(record.handler)},
        {QStringLiteral("Data"), QString::fromLatin1(record.data.toBase64())},
    };
}

// Copies the main id as it stands, so notices need a stored record. An acknowledgement starts from
// one not yet stored and gets its ids later.
template <typename Message>
Message classAnnouncementOf(const ClassRecord &record)
{
    Message message;
    message.sourceUid = record.talker;
    message.courseId = record.id.courseId();
    message.schoolId = record.id.schoolId();
    message.classId = record.id.id();
    message.mainId = message.subId = record.mainId;
    message.time = record.time;
    return message;
}

// Recovering gives back the status that a new record starts with.
const char *hidingStatus(bool hides)
{
    return hides ? "Hide" : "Read";
}

} // namespace

class LiveClasses::State
{
public:
    using ClassID = LiveClasses::ClassID;

    struct Courses
    {
        std::map<quint64, std::vector<GetSlaveClassListResponse::SlaveClass>> slavesByMaster;
        std::map<quint64, QString> names;
        std::map<quint64, std::vector<ServerProxy::ClassInfo>> classes;
    };

    // Returns a copy with its id set; the argument of the caller stays without one. The first
    // record of a class gets 1, the next 2.
    ClassRecord store(ClassRecord record)
    {
        return m_histories.with([&](auto &histories) {
            auto &history = histories[record.id.id()];
            // Size and insertion belong in one with() call; split in two, two threads could get
            // the same id.
            record.mainId = quint32(history.size() + 1);
            // The lambda returns by value, so no reference into the vector escapes, which a later
            // insertion could invalidate.
            return history.emplace_back(record);
        });
    }

    /// Stores \a command, gives its target \a status, and returns the notice for the other members.
    template <typename Notice>
    Notice perform(const ClassRecord &command, quint32 target, const char *status)
    {
        // The command becomes a record of its own, and the notice carries its id, not the
        // target's.
        auto notice = classAnnouncementOf<Notice>(store(command));
        m_histories.with([&](auto &histories) {
            auto &history = histories[command.id.id()];
            // For such a target no status changes and the notice's target stays unset, but the
            // command remains in the history.
            if (target == 0 || target > history.size())
                return;
            // Ids count from 1 and the vector from 0: target 3 is element 2.
            ClassRecord &record = history[target - 1];
            record.status = status;
            record.handler = command.talker;
            // Main and sub id are the same number throughout.
            notice.target = {target, target, record.talker};
        });
        return notice;
    }

    // Finds the school and course of a slave class. An unlisted one gets a ClassID made from its
    // id alone, which is enough for store(), as histories are keyed by that id.
    ClassID slaveClass(quint64 masterClassId, quint64 slaveId)
    {
        const auto slaves = courses.get().slavesByMaster[masterClassId];
        for (const auto &[schoolId, courseId, classId] : slaves) {
            if (classId == slaveId)
                return ClassID(classId, 0, schoolId, courseId);
        }
        return ClassID(slaveId);
    }

    // Walks from the newest record back and prepends each match, so the page is the newest part
    // that fits, oldest first. With records 1 to 5, lastMsgId 4 and msgNum 2 it takes 3, then 2,
    // and returns 2, 3.
    WebResponse page(const WebRequest &request)
    {
        const quint64 before = request.number(QStringLiteral("lastMsgId"));
        const quint64 groupId = request.number(QStringLiteral("groupId"));
        const int count = int(request.number(QStringLiteral("msgNum")));
        QJsonArray records;
        m_histories.with([&](auto &histories) {
            const auto &history = histories[request.number(QStringLiteral("classId"))];
            for (auto record = history.crbegin(); record != history.crend() && records.size() < count;
                 ++record) {
                // 0 lifts either limit. Records that fail the test do not count towards msgNum,
                // and a page for one group leaves out records of group 0.
                if ((before == 0 || record->mainId < before)
                    && (groupId == 0 || record->id.groupId() == groupId))
                    records.prepend(classRecordJson(*record));
            }
        });
        return WebResponse::envelope(records, 0);
    }

    quint32 ackSequenceOf(const IRequest &request) const
    {
        switch (ackSequence.load()) {
        case AckSequence::Left:
            return 0;
        case AckSequence::Own:
            // One more than the request's: 7 is answered with 8.
            return request.GetSequence() + 1;
        case AckSequence::Echoed:
            break;
        }
        return request.GetSequence();
    }

    IxoBase::Locked<Courses> courses;
    std::atomic<AckSequence> ackSequence = AckSequence::Echoed;

private:
    IxoBase::Locked<std::map<quint64, std::vector<ClassRecord>>> m_histories;
};

LiveClasses::LiveClasses(Switchboard &server, WebService &web) : m_state(std::make_shared<State>())
{
    acknowledgeRequests(server);
    answerCourseRequests(server);
    // Captures the state rather than this, so the handler does not depend on the LiveClasses
    // object.
    web.setHandler(historyPath,
                   [state = m_state](const WebRequest &request) { return state->page(request); });
}

// Stores before delivering, as the message needs the id. The option sent is the very JSON that the
// history page later shows.
quint32 LiveClasses::say(const ClassID &id, quint64 talker, const QString &text)
{
    const ClassRecord record = m_state->store(classTextRecord(id, talker, text));
    auto message = classAnnouncementOf<ReadableChatInClass::Response>(record);
    message.groupId = id.groupId();
    message.option = record.option.toStdString();
    Switchboard::deliver(message);
    return record.mainId;
}

// Returns the id of the recall command. The notice goes out even if the target is unknown.
quint32 LiveClasses::recall(const ClassID &id, quint64 operatorUid, quint32 target)
{
    const auto notice = m_state->perform<RecallChatInClass::Response>(
        {id, operatorUid, MessageCode::InClassRecall}, target, "Recalled");
    Switchboard::deliver(notice);
    return notice.mainId;
}

quint32 LiveClasses::hideOrRecover(const ClassID &id, quint64 operatorUid, quint32 target, bool hides)
{
    auto notice = m_state->perform<HideRecoverChatInClass::Response>(
        {id, operatorUid, MessageCode::InClassHideRecover}, target, hidingStatus(hides));
    notice.hidingFlags = hides ? InClassHideFlag : 0;
    Switchboard::deliver(notice);
    return notice.mainId;
}

// Delivers nothing, so the client meets the message only when it fetches a history page.
quint32 LiveClasses::remember(const ClassID &id, quint64 talker, const QString &text)
{
    return m_state->store(classTextRecord(id, talker, text)).mainId;
}

void LiveClasses::addSlaveClass(quint64 masterClassId, const ClassID &slave, const QString &courseName)
{
    m_state->courses.with([&](State::Courses &courses) {
        // Adds to the list, so a class given twice is listed twice. The order of school, course
        // and class is the one that slaveClass() unpacks.
        courses.slavesByMaster[masterClassId].emplace_back(slave.schoolId(), slave.courseId(), slave.id());
        // One name for each course: the latest call wins.
        courses.names[slave.courseId()] = courseName;
    });
}

// Replaces the whole list of the course.
void LiveClasses::setCourseClasses(quint64 courseId, const std::vector<ServerProxy::ClassInfo> &classes)
{
    m_state->courses.with([&](State::Courses &courses) { courses.classes[courseId] = classes; });
}

void LiveClasses::setAckSequence(AckSequence sequence)
{
    m_state->ackSequence = sequence;
}

void LiveClasses::acknowledgeRequests(Switchboard &server)
{
    // Unless the request is refused, `perform` completes the user's record and returns its main id.
    const auto acknowledge = [&server, state = m_state](const InClassRequest &request, quint8 groupId,
                                                        auto perform) {
        const ClassRecord record{ClassID(request.classId, groupId, request.schoolId, request.courseId),
                                 IxoEngine::CoreEngine::instance()->getCurrentUid()};
        // Built before anything is stored, so its ids are 0 and stay so if the request is refused.
        auto ack = classAnnouncementOf<AckChatInClassResponse>(record);
        ack.sequence = state->ackSequenceOf(request);
        ack.tag = request.tag;
        ack.responseCode = server.resultFor(request);
        if (ack.responseCode == ResponseCode::Success)
            ack.mainId = ack.subId = perform(record);
        Switchboard::deliver(ack);
    };

    server.handle<ReadableChatInClass>([state = m_state, acknowledge](const ReadableChatInClass &request) {
        // The record is taken by value: what is completed here does not touch the one that the
        // acknowledgement was built from.
        acknowledge(request, request.groupId, [&](ClassRecord record) {
            record.type = request.type;
            record.option = QByteArray::fromStdString(request.option);
            record.data = request.data;
            // A double-teacher class's slave classes keep the message in their own histories.
            for (const quint64 slaveId : request.slaveClassIds) {
                if (slaveId == 0)
                    continue;
                // Same talker, time and content, but store() numbers the copy within the slave
                // class: a message may be 12 in the master class and 4 in the slave class.
                ClassRecord copy = record;
                copy.id = state->slaveClass(request.classId, slaveId);
                state->store(copy);
            }
            // The acknowledgement carries the id from the requested class, not those of the
            // copies.
            return state->store(record).mainId;
        });
    });
    server.handle<RecallChatInClass>([state = m_state, acknowledge](const RecallChatInClass &request) {
        acknowledge(request, 0, [&](ClassRecord record) {
            record.command = MessageCode::InClassRecall;
            // perform() is used for the change and the command's id; its notice is dropped,
            // because the user gets the acknowledgement instead.
            return state->perform<InClassNotice>(record, request.target.mainId, "Recalled").mainId;
        });
    });
    server.handle<HideRecoverChatInClass>(
        [state = m_state, acknowledge](const HideRecoverChatInClass &request) {
            acknowledge(request, 0, [&](ClassRecord record) {
                record.command = MessageCode::InClassHideRecover;
                return state
                    ->perform<InClassNotice>(record, request.target.mainId, hidingStatus(request.hidingFlags))
                    .mainId;
            });
        });
}

void LiveClasses::answerCourseRequests(Switchboard &server)
{
    server.handle<GetSlaveClassListRequest>([state = m_state](const GetSlaveClassListRequest &request) {
        JointClass answer;
        answer.type = JointClass::SlaveClassList;
        answer.slaveClassList = std::make_shared<GetSlaveClassListResponse>();
        answer.slaveClassList->sequence = request.GetSequence();
        // A class without slave classes gets an empty list.
        answer.slaveClassList->slaveClasses = state->courses.get().slavesByMaster[request.classId];
        Switchboard::deliver(answer);
    });
    server.handle<GetBatchCourseName>([state = m_state, &server](const GetBatchCourseName &request) {
        GetBatchCourseName::Response::SingleResponse answer;
        answer.sequence = request.GetSequence();
        answer.responseCode = server.resultFor(request);
        // A local copy, because operator[] below adds an empty name for an unknown course and must
        // not do so in the shared map.
        auto names = state->courses.get().names;
        for (const quint64 courseId : request.courseIds) {
            // Courses without a name are left out, so the client cannot match names to its ids by
            // position; each one carries its courseId.
            if (!names[courseId].isEmpty())
                answer.courses.push_back({courseId, names[courseId].toStdString()});
        }
        Switchboard::deliver(answer);
    });
    server.handle<GetCourseClassList>([state = m_state](const GetCourseClassList &request) {
        GetCourseClassList::Response answer;
        answer.sequence = request.GetSequence();
        answer.schoolId = request.schoolId;
        answer.courseId = request.courseId;
        // Empty for a course that setCourseClasses() has not been given; school and course are
        // echoed from the request either way.
        answer.classes = state->courses.get().classes[request.courseId];
        Switchboard::deliver(answer);
    });
}

} // namespace Sandbox
