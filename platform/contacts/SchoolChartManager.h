#pragma once

#include "platform/Export.h"
#include "platform/base/Locked.h"

#include <QSet>

/// Who works at the user's school.
class IXO_PLATFORM_EXPORT SchoolChartManager
{
public:
    static SchoolChartManager *instance();

    /// Only the user's own school, \a schoolId 0, is known.
    bool isEmployee(quint64 uid, quint64 schoolId) const;
    void setEmployees(const QSet<quint64> &uids) { m_employees.set(uids); }

private:
    SchoolChartManager() = default;

    IxoBase::Locked<QSet<quint64>> m_employees;
};
