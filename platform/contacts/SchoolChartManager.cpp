/*
 * Answers whether a uid is in the employee set last stored; any school id but 0 gives false.
 */
#include "platform/contacts/SchoolChartManager.h"

SchoolChartManager *SchoolChartManager::instance()
{
    static auto *const manager = new SchoolChartManager;
    return manager;
}

bool SchoolChartManager::isEmployee(quint64 uid, quint64 schoolId) const
{
    return schoolId == 0 && m_employees.get().contains(uid);
}
