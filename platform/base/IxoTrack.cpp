/*
 * Passes usage events on as a signal of one shared object, storing nothing itself.
 */
#include "platform/base/IxoTrack.h"

#include "platform/base/ProcessWide.h"

IxoTrack *IxoTrack::instance()
{
    static auto *const tracker = IxoBase::processWide(new IxoTrack);
    return tracker;
}

void IxoTrack::track(const QString &name, const QVariantMap &properties)
{
    Q_EMIT tracked(name, properties);
}
