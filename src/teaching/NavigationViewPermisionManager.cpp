/*
 * Remembers one integer per navigation item, filed under the signed-in user and an owner id, in a
 * cache file that carries it to the next run. The getter and the setter both reach the nested map
 * through the file's with(). Each set is followed by a sync, and the destructor syncs once more.
 */
#include "IxoChatEngine/NavigationViewPermisionManager.h"

#include "support/CacheFile.h"
#include "teaching/CacheContents.h"
#include "teaching/Managers.h"

using namespace IxoChatEngine;

struct NavigationViewPermisionManager::Private
{
    CacheFile<NavigationInfo> navigationInfo{cacheFilePath(QStringLiteral("NavigationInfo.data"))};
};

NavigationViewPermisionManager &NavigationViewPermisionManager::instance()
{
    static NavigationViewPermisionManager manager;
    return manager;
}

NavigationViewPermisionManager::NavigationViewPermisionManager(QObject *parent)
    : QObject(parent),
      d(std::make_unique<Private>())
{
    liveUntilExit(this);
}

NavigationViewPermisionManager::~NavigationViewPermisionManager()
{
    sync();
}

int NavigationViewPermisionManager::getNavigationItemViewPermision(quint64 ownerId, NavigationItemIndex item)
{
    // Looks each level up with find(), so a miss adds nothing to the map. An unknown user, owner
    // or item gives 0, which a caller can't tell from a stored 0.
    return d->navigationInfo.with([&](const NavigationInfo &users) {
        const auto user = users.find(signedInUid());
        if (user == users.end())
            return 0;
        const auto owner = user->second.find(ownerId);
        if (owner == user->second.end())
            return 0;
        const auto value = owner->second.find(int(item));
        return value == owner->second.end() ? 0 : value->second;
    });
}

void NavigationViewPermisionManager::setNavigationItemViewPermision(quint64 ownerId, NavigationItemIndex item,
                                                                    int value)
{
    d->navigationInfo.with([&](NavigationInfo &users) { users[signedInUid()][ownerId][int(item)] = value; });
    sync();
}

void NavigationViewPermisionManager::sync()
{
    d->navigationInfo.sync();
}
