#pragma once

#include <QtGlobal>

namespace IxoEngine::LocalId {

/// Never 0, and above every id given before. Ids follow the clock, so those of a later run are higher too.
quint64 next();

/// Keeps later ids above \a used, in case the clock was set back since it was given.
void reserve(quint64 used);

} // namespace IxoEngine::LocalId
