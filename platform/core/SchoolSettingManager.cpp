#include "platform/core/SchoolSettingManager.h"

#include "platform/base/ProcessWide.h"

namespace Org {

SchoolSettingManager *SchoolSettingManager::getInstance()
{
    static auto *const manager = IxoBase::processWide(new SchoolSettingManager);
    return manager;
}

std::shared_ptr<SchoolSettingInfo> SchoolSettingManager::getShoolSettingInfo(quint64 schoolId, bool reload)
{
    auto info = m_schools.with([&](const auto &schools) { return schools.value(schoolId); });
    if (!info || reload)
        Q_EMIT settingsWanted(schoolId);
    return info;
}

void SchoolSettingManager::setSchoolSettingInfo(quint64 schoolId, const SchoolSettingInfo &info)
{
    m_schools.with(
        [&](auto &schools) { schools.insert(schoolId, std::make_shared<SchoolSettingInfo>(info)); });
}

} // namespace Org
