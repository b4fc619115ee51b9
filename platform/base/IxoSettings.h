#pragma once

#include "platform/Export.h"
#include "platform/base/SettingTable.h"

#include <QLocale>

/// The client's settings. The host fills them; any thread reads them.
class IXO_PLATFORM_EXPORT IxoSettings
{
public:
    /// There is one set of settings, under the empty name.
    static IxoSettings *instance(const QString &name = {});

    /// What is set on this machine.
    QVariant getSetting(const QString &key, const QVariant &fallback = {}) const;
    void setSetting(const QString &key, const QVariant &value);

    /// What the server configures.
    QVariant getBackgroundConfig(const QString &key, const QVariant &fallback = {}) const;
    void setBackgroundConfig(const QString &key, const QVariant &value);

    QLocale getUiLocaleLang() const;
    void setUiLocaleLang(const QLocale &locale);

    void clear();

private:
    IxoSettings() = default;

    IxoBase::SettingTable m_settings;
    IxoBase::SettingTable m_backgroundConfig;
    IxoBase::Locked<QLocale> m_uiLocale;
};
