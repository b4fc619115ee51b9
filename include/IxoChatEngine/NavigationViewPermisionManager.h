#pragma once

#include "IxoChatEngine/Export.h"

#include <QObject>

#include <memory>

/// The client's navigation items. The host defines the enumerators; here they are only keys.
enum class NavigationItemIndex : int;

/// Keeps a number for each navigation item of the signed-in user, grouped under an id of the caller's
/// choice, across runs in "NavigationInfo.data". Any thread may call it.
class IXO_CHAT_EXPORT NavigationViewPermisionManager : public QObject
{
    Q_OBJECT

public:
    static NavigationViewPermisionManager &instance();

    /// 0 for a value that was never set.
    int getNavigationItemViewPermision(quint64 ownerId, NavigationItemIndex item);
    /// Stores the value and writes the file before it returns.
    void setNavigationItemViewPermision(quint64 ownerId, NavigationItemIndex item, int value);

protected:
    explicit NavigationViewPermisionManager(QObject *parent = nullptr);
    ~NavigationViewPermisionManager() override;

    /// Writes the file.
    void sync();

private:
    struct Private;
    const std::unique_ptr<Private> d;
};
