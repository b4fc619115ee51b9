#pragma once

#include "platform/Export.h"
#include "platform/base/SettingTable.h"

#include <atomic>

namespace IxoEngine {

/// The signed-in user and the client's state. The host fills it; any thread reads it.
class IXO_PLATFORM_EXPORT CoreEngine
{
public:
    static CoreEngine *instance();

    /// \a talkerName is the name under the user's media messages; the display name when it is empty.
    void signIn(quint64 uid, const QString &displayName, const QString &talkerName = {});
    /// 0 while nobody is signed in.
    quint64 getCurrentUid() const { return m_uid; }
    QString getDisplayName() const { return m_displayName.get(); }
    QString getTalkerName() const { return m_talkerName.get(); }

    QString getWebBaseUrl() const { return m_webBaseUrl.get(); }
    void setWebBaseUrl(const QString &url) { m_webBaseUrl.set(url); }
    QString getFileServerUrl() const { return m_fileServerUrl.get(); }
    void setFileServerUrl(const QString &url) { m_fileServerUrl.set(url); }

    /// The client's address as the load balancer sees it.
    QString clientIpFromLB() const { return m_clientIp.get(); }
    void setClientIp(const QString &address) { m_clientIp.set(address); }

    /// While true, background fetches wait.
    bool isBusy() const { return m_busy; }
    void setBusy(bool busy) { m_busy = busy; }

    bool questionnaireAllowed() const { return m_questionnaireAllowed; }
    void setQuestionnaireAllowed(bool allowed) { m_questionnaireAllowed = allowed; }

    /// The user's own settings.
    QVariant settingValue(const QString &key, const QVariant &fallback) const;
    void setSettingValue(const QString &key, const QVariant &value);
    /// The account's configuration.
    QVariant configValue(const QString &key, const QVariant &fallback) const;
    void setConfigValue(const QString &key, const QVariant &value);

    /// Forgets the user and what belongs to the account; the addresses stay.
    void signOut();

private:
    CoreEngine() = default;

    std::atomic<quint64> m_uid = 0;
    std::atomic_bool m_busy = false;
    std::atomic_bool m_questionnaireAllowed = true;
    IxoBase::Locked<QString> m_displayName;
    IxoBase::Locked<QString> m_talkerName;
    IxoBase::Locked<QString> m_webBaseUrl;
    IxoBase::Locked<QString> m_fileServerUrl;
    IxoBase::Locked<QString> m_clientIp;
    IxoBase::SettingTable m_settings;
    IxoBase::SettingTable m_config;
};

} // namespace IxoEngine
