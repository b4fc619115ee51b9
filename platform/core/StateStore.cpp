/*
 * Creates the shared source of notices and registers their pod type for queued connections.
 */
#include "platform/core/StateStore.h"

#include "platform/base/ProcessWide.h"

StateStore &StateStore::instance()
{
    static auto *const store = IxoBase::processWide(new StateStore);
    return *store;
}

StateStore::StateStore()
{
    qRegisterMetaType<QSharedPointer<AppendixDataPod>>();
}
