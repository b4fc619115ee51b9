#pragma once

#include "platform/Export.h"

#include <QObject>
#include <QVariantMap>

/// Usage events. They go nowhere unless the host connects to tracked().
class IXO_PLATFORM_EXPORT IxoTrack : public QObject
{
    Q_OBJECT

public:
    static IxoTrack *instance();

    void track(const QString &name, const QVariantMap &properties);

Q_SIGNALS:
    void tracked(const QString &name, const QVariantMap &properties);

private:
    IxoTrack() = default;
};
