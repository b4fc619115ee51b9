#pragma once

#include "support/Namespaces.h"

#include <QString>

namespace IxoChatEngine {

/// The extra of a forwarded copy of a message whose extra is \a extra: its file is to be shared, not moved
/// the way the original's was.
QString makeShareExtra(const QString &extra);

} // namespace IxoChatEngine
