/*
 * Turns each settings lookup into a signal and returns null at once. Nothing is remembered, so
 * asking twice for one school emits twice.
 */
#include "platform/core/SchoolSettingManager.h"

#include "platform/base/ProcessWide.h"

namespace Org {

SchoolSettingManager *SchoolSettingManager::getInstance()
{
    static auto *const manager = IxoBase::processWide(new SchoolSettingManager);
    return manager;
}

std::shared_ptr<SchoolSettingInfo> SchoolSettingManager::getShoolSettingInfo(quint64 schoolId,
                                                                             bool /*reload*/)
{
    Q_EMIT settingsWanted(schoolId);
    return nullptr;
}

} // namespace Org
