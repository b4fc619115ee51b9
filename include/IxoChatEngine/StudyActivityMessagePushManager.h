#pragma once

#include "IxoChatEngine/Export.h"
#include "platform/core/StateStore.h"

#include <QObject>

#include <memory>

class ListenAble;
namespace SystemMessage {
struct Inform;
}

/// Publishes the study-activity notices that the server pushes, and asks for a school's information again
/// when the server says that it changed. It listens from the first instance() on, on the application's
/// thread.
class IXO_CHAT_EXPORT StudyActivityMessagePushManager : public QObject
{
    Q_OBJECT

public:
    static StudyActivityMessagePushManager &instance();

    ~StudyActivityMessagePushManager() override;

Q_SIGNALS:
    /// For the client's own use; never emitted here.
    void signalActivityDeleteNoticeSingal(QSharedPointer<AppendixDataPod> pod);
    /// A notice to show. StateStore::signalRealTimeUpdate() has just carried the same \a pod.
    void signalPopStudyActivityNotice(QSharedPointer<AppendixDataPod> pod);

private:
    using InformPtr = std::shared_ptr<SystemMessage::Inform>;

    StudyActivityMessagePushManager();

    static std::shared_ptr<ListenAble> filterStudyActivityInform(const InformPtr &inform);
    static QJsonObject getCustomMessageData(const SystemMessage::Inform &inform);
    static void onTagSchoolInfoChanged(const SystemMessage::Inform &inform);

    void onInform(const SystemMessage::Inform &inform);
    void dealInformMessage(const SystemMessage::Inform &inform);
};
