/*
 * Turns two kinds of system message into action: a study activity becomes signals for the state
 * store and a notice, and a change of school info becomes a request for that school. The filter
 * given to listen() drops all other types, so onInform() has just these two to tell apart.
 */
#include "IxoChatEngine/StudyActivityMessagePushManager.h"

#include "listener/Listen.h"
#include "platform/serverproxy/GetSchoolInfo.h"
#include "platform/serverproxy/SystemMessage.h"
#include "teaching/Managers.h"

#include <QJsonDocument>

using namespace IxoChatEngine;
using SystemMessage::Inform;

StudyActivityMessagePushManager &StudyActivityMessagePushManager::instance()
{
    static StudyActivityMessagePushManager manager;
    return manager;
}

StudyActivityMessagePushManager::StudyActivityMessagePushManager()
{
    // A queued connection can carry the pod only if its type is registered.
    qRegisterMetaType<QSharedPointer<AppendixDataPod>>();
    liveUntilExit(this);
    listen<Inform>(
        this, [this](const InformPtr &inform) { onInform(*inform); }, filterStudyActivityInform);
}

StudyActivityMessagePushManager::~StudyActivityMessagePushManager()
{
    // The handler captures this, so the subscription has to end before the object is gone.
    endSubscriptions(this);
}

std::shared_ptr<ListenAble>
StudyActivityMessagePushManager::filterStudyActivityInform(const InformPtr &inform)
{
    const bool wanted = inform->getType() == SystemMessage::MessageType::StudyActivity
                        || inform->getType() == SystemMessage::MessageType::SchoolInfoChanged;
    return wanted ? inform : nullptr;
}

void StudyActivityMessagePushManager::onInform(const Inform &inform)
{
    if (inform.getType() == SystemMessage::MessageType::SchoolInfoChanged)
        onTagSchoolInfoChanged(inform);
    else
        dealInformMessage(inform);
}

QJsonObject StudyActivityMessagePushManager::getCustomMessageData(const Inform &inform)
{
    QJsonParseError error;
    // Text that is no JSON, or whose top level is an array, gives an empty object instead of an
    // error.
    const auto document = QJsonDocument::fromJson(inform.GetAppendixData(), &error);
    qCInfo(lcTeaching) << "custom message parse" << error.errorString() << int(error.error);
    return document.object();
}

void StudyActivityMessagePushManager::dealInformMessage(const Inform &inform)
{
    const QJsonObject json = getCustomMessageData(inform);
    const auto pod = QSharedPointer<AppendixDataPod>::create(json);
    if (!pod->data)
        return;

    // Set before the first signal, because both signals hand out the same shared pod.
    pod->sourceUid = inform.GetSourceUID();
    Q_EMIT StateStore::instance().signalRealTimeUpdate(pod, true, false);
    qCInfo(lcTeaching) << "deal infrom message" << json;
    Q_EMIT signalPopStudyActivityNotice(pod);
}

void StudyActivityMessagePushManager::onTagSchoolInfoChanged(const Inform &inform)
{
    // A missing or unreadable "sid" comes out as 0, and no request is sent.
    const quint64 schoolId = idIn(getCustomMessageData(inform).value(u"sid"));
    if (schoolId != 0)
        GetSchoolInfo(schoolId).send();
}
