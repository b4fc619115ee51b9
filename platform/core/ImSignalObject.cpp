/*
 * Creates on first use the one object carrying these signals.
 */
#include "platform/core/ImSignalObject.h"

#include "platform/base/ProcessWide.h"

ImSignalObject *ImSignalObject::instance()
{
    static auto *const object = IxoBase::processWide(new ImSignalObject);
    return object;
}
