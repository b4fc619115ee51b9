/*
 * Keeps a map from user id to application version in a cache file and compares the signed-in
 * user's entry with the running version. The map is loaded when the singleton is first asked for.
 */
#include "store/UnknownMessageManager.h"

#include "platform/core/CoreEngine.h"
#include "support/CacheFile.h"
#include "support/LiveUntilExit.h"

#include <QCoreApplication>

using namespace IxoChatEngine;

struct UnknownMessageManager::Private
{
    CacheFile<LoadedVersions> loadedVersions{cacheFilePath(QStringLiteral("UnknownMessage.data"))};
};

UnknownMessageManager *UnknownMessageManager::instance()
{
    static UnknownMessageManager manager;
    return &manager;
}

UnknownMessageManager::UnknownMessageManager(QObject *parent)
    : QObject(parent),
      d(std::make_unique<Private>())
{
    liveUntilExit(this);
}

UnknownMessageManager::~UnknownMessageManager()
{
    d->loadedVersions.sync();
}

bool UnknownMessageManager::isCurrentVersionLoaded()
{
    return d->loadedVersions.with([](const LoadedVersions &versions) {
        const auto found = versions.find(IxoEngine::CoreEngine::instance()->getCurrentUid());
        // A user without an entry, or with any other version, older or newer, counts as not
        // loaded.
        return found != versions.end()
               && found->second == QCoreApplication::applicationVersion().toStdString();
    });
}

void UnknownMessageManager::setCurrentVersionLoaded()
{
    d->loadedVersions.with([](LoadedVersions &versions) {
        versions[IxoEngine::CoreEngine::instance()->getCurrentUid()] =
            QCoreApplication::applicationVersion().toStdString();
    });
    // Written at once, so that the record does not depend on the destructor being reached.
    d->loadedVersions.sync();
}
