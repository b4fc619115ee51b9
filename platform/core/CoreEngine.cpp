/*
 * Keeps the user's identity and two separate key-value tables, settings and configuration, in one
 * object made on first use. No lock spans the fields.
 */
#include "platform/core/CoreEngine.h"

namespace IxoEngine {

CoreEngine *CoreEngine::instance()
{
    static auto *const engine = new CoreEngine;
    return engine;
}

void CoreEngine::signIn(quint64 uid, const QString &displayName, const QString &talkerName)
{
    m_displayName.set(displayName);
    m_talkerName.set(talkerName.isEmpty() ? displayName : talkerName);
    // Stored last, so a thread that sees the new uid finds the names already set.
    m_uid = uid;
}

QVariant CoreEngine::settingValue(const QString &key, const QVariant &fallback) const
{
    return m_settings.value(key, fallback);
}

void CoreEngine::setSettingValue(const QString &key, const QVariant &value)
{
    m_settings.set(key, value);
}

QVariant CoreEngine::configValue(const QString &key, const QVariant &fallback) const
{
    return m_config.value(key, fallback);
}

void CoreEngine::setConfigValue(const QString &key, const QVariant &value)
{
    m_config.set(key, value);
}

void CoreEngine::signOut()
{
    // The talker name falls back to the empty display name, so both are cleared.
    signIn(0, {});
    m_busy = false;
    m_questionnaireAllowed = true;
    m_settings.clear();
    m_config.clear();
}

} // namespace IxoEngine
