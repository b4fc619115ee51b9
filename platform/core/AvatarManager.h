/*
 * Passes on which users' and clusters' pictures changed; it keeps neither pictures nor ids, so a
 * listener that connects late misses earlier changes.
 */
#pragma once

#include "platform/Export.h"
#include "platform/common/ClusterID.h"

#include <QObject>

#include <vector>

/// The host announces changed pictures here.
class IXO_PLATFORM_EXPORT AvatarManager : public QObject
{
    Q_OBJECT

public:
    static AvatarManager *instance();

Q_SIGNALS:
    void userAvatarChanged(const std::vector<quint64> &uids);
    void clusterAvatarChanged(const std::vector<IxoEngine::ClusterID> &ids);

private:
    AvatarManager() = default;
};
