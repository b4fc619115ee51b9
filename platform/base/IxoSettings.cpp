/*
 * Forwards to two separate key tables and a locale, so the same key can hold one value for this
 * machine and another from the server.
 */
#include "platform/base/IxoSettings.h"

IxoSettings *IxoSettings::instance(const QString &name)
{
    static auto *const settings = new IxoSettings;
    // Any other name gives null, so a caller that passes one must check.
    return name.isEmpty() ? settings : nullptr;
}

QVariant IxoSettings::getSetting(const QString &key, const QVariant &fallback) const
{
    return m_settings.value(key, fallback);
}

void IxoSettings::setSetting(const QString &key, const QVariant &value)
{
    m_settings.set(key, value);
}

QVariant IxoSettings::getBackgroundConfig(const QString &key, const QVariant &fallback) const
{
    return m_backgroundConfig.value(key, fallback);
}

void IxoSettings::setBackgroundConfig(const QString &key, const QVariant &value)
{
    m_backgroundConfig.set(key, value);
}

QLocale IxoSettings::getUiLocaleLang() const
{
    return m_uiLocale.get();
}

void IxoSettings::setUiLocaleLang(const QLocale &locale)
{
    m_uiLocale.set(locale);
}

// Empties the three stores one after another, so a concurrent reader may find only some of them
// cleared.
void IxoSettings::clear()
{
    m_settings.clear();
    m_backgroundConfig.clear();
    m_uiLocale.set({});
}
