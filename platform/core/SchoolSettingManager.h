#pragma once

#include "platform/Export.h"

#include <QObject>
#include <QVariantMap>

#include <memory>

namespace Org {

struct SchoolSettingInfo
{
    QVariantMap values;
};

/// The settings of the schools. Asking for a school is how the chat list has them loaded ahead of their use.
class IXO_PLATFORM_EXPORT SchoolSettingManager : public QObject
{
    Q_OBJECT

public:
    static SchoolSettingManager *getInstance();

    /// Always null here: the host loads the settings, which settingsWanted() asks for.
    std::shared_ptr<SchoolSettingInfo> getShoolSettingInfo(quint64 schoolId, bool reload);

Q_SIGNALS:
    void settingsWanted(quint64 schoolId);

private:
    SchoolSettingManager() = default;
};

} // namespace Org
