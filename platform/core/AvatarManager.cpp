/*
 * Creates the one announcer of changed pictures on first use.
 */
#include "platform/core/AvatarManager.h"

#include "platform/base/ProcessWide.h"

AvatarManager *AvatarManager::instance()
{
    static auto *const object = IxoBase::processWide(new AvatarManager);
    return object;
}
