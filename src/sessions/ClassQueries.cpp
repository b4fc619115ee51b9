#include "sessions/ClassQueries.h"

#include "IxoChatEngine/ChatEngine.h"
#include "listener/Listen.h"
#include "store/InClassCache.h"
#include "transfer/ListedClasses.h"

#include <QFile>

#include <atomic>

namespace IxoChatEngine {

ClassQueries::ClassQueries(ChatEngine &engine, InClassCache &cache) : m_engine(engine), m_cache(cache) {}

void ClassQueries::subscribe()
{
    listen<GetCourseClassList::Response>(&m_engine,
                                         [this](const auto &response) { onGetCourseClassList(*response); });
}

void ClassQueries::requestCourseClass(quint64 courseId, quint64 schoolId)
{
    m_courseClassRequests.with([&](auto &requests) {
        requests.append({courseId, schoolId});
        m_requestBound.trim(requests);
    });
    GetCourseClassList(schoolId, courseId).send();
}

void ClassQueries::onGetCourseClassList(const GetCourseClassList::Response &response)
{
    const bool wasRequested = m_courseClassRequests.with([&](auto &requests) {
        return requests.removeOne({response.GetCourseID(), response.GetSID()});
    });
    if (!wasRequested)
        return;

    QList<QPair<ContactsID, QString>> classes;
    for (const ServerProxy::ClassInfo &info : response.GetClassInfoList()) {
        if (isListedClass(info))
            classes.append({ContactsID(info.getCID(), 0, ContactsType::CourseClass),
                            QString::fromStdString(info.getClassName())});
    }
    Q_EMIT m_engine.receiveCourseClass(classes);
}

void ClassQueries::updateChatMsgInClass(int key, const QString &msgID, quint64 opUID, quint64 sender,
                                        int time, const QString &originalMsg)
{
    const QList<ChatMessage> images =
        m_cache.updateChatMsgInClass(key, msgID, opUID, sender, time, originalMsg);
    for (const ChatMessage &image : images)
        QFile::remove(
            m_engine.getChatImageInClassPath(image.target(), image.value(), ChatImageQuality::High));
}

int ClassQueries::getCurMsgIdInClass()
{
    static std::atomic_int lastId = 0;
    return ++lastId;
}

} // namespace IxoChatEngine
