#include "teaching/UnknownMessageManager.h"

#include "support/VersionPass.h"
#include "teaching/CacheContents.h"
#include "teaching/CacheFile.h"
#include "teaching/Managers.h"

#include <QCoreApplication>

using namespace IxoChatEngine;

namespace {

/// The chat engine may not include this side, so it reaches the record through the pass.
const bool passInstalled = [] {
    unknownMessagesPass() = {[] { return UnknownMessageManager::instance()->isCurrentVersionLoaded(); },
                             [] { UnknownMessageManager::instance()->setCurrentVersionLoaded(); }};
    return true;
}();

} // namespace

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
        const auto found = versions.find(signedInUid());
        return found != versions.end()
               && found->second == QCoreApplication::applicationVersion().toStdString();
    });
}

void UnknownMessageManager::setCurrentVersionLoaded()
{
    d->loadedVersions.with([](LoadedVersions &versions) {
        versions[signedInUid()] = QCoreApplication::applicationVersion().toStdString();
    });
    d->loadedVersions.sync();
}
