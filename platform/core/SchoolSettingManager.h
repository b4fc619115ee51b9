#pragma once

#include "platform/Export.h"
#include "platform/base/Locked.h"

#include <QHash>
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

    /// Null for a school that is not loaded yet; that, or \a reload, emits settingsWanted().
    std::shared_ptr<SchoolSettingInfo> getShoolSettingInfo(quint64 schoolId, bool reload);
    void setSchoolSettingInfo(quint64 schoolId, const SchoolSettingInfo &info);

Q_SIGNALS:
    void settingsWanted(quint64 schoolId);

private:
    SchoolSettingManager() = default;

    IxoBase::Locked<QHash<quint64, std::shared_ptr<SchoolSettingInfo>>> m_schools;
};

} // namespace Org
