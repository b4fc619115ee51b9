#pragma once

#include "platform/Export.h"

#include <QJsonObject>
#include <QObject>
#include <QSharedPointer>

#include <memory>

/// A study-activity notice.
struct AppendixDataPod
{
    explicit AppendixDataPod(const QJsonObject &json)
        : data(json.isEmpty() ? nullptr : std::make_shared<const QJsonObject>(json))
    {
    }

    /// Null when the notice carries nothing to show.
    std::shared_ptr<const QJsonObject> data;
    quint64 sourceUid = 0;
};

Q_DECLARE_METATYPE(QSharedPointer<AppendixDataPod>)

/// Where the client's views learn of study activities.
class IXO_PLATFORM_EXPORT StateStore : public QObject
{
    Q_OBJECT

public:
    static StateStore &instance();

Q_SIGNALS:
    void signalRealTimeUpdate(QSharedPointer<AppendixDataPod> pod, bool isPush, bool isSilent);

private:
    StateStore();
};
