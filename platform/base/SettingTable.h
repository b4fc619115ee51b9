#pragma once

#include "platform/base/Locked.h"

#include <QVariantHash>

namespace IxoBase {

/// Named values that any thread may read and write.
class SettingTable
{
public:
    QVariant value(const QString &key, const QVariant &fallback) const
    {
        return m_values.with([&](const QVariantHash &values) { return values.value(key, fallback); });
    }

    void set(const QString &key, const QVariant &value)
    {
        m_values.with([&](QVariantHash &values) { values.insert(key, value); });
    }

    void clear() { m_values.set({}); }

private:
    Locked<QVariantHash> m_values;
};

} // namespace IxoBase
