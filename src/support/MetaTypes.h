#pragma once

#include <QMetaType>

namespace IxoChatEngine {

/// Registers T under both names by which a signal or a host may spell it: inside the namespace and in full.
/// Qt looks an argument's type up as the signal's text spells it.
template <typename T>
void registerSignalType(const char *shortName, const char *qualifiedName)
{
    qRegisterMetaType<T>(qualifiedName);
    qRegisterMetaType<T>(shortName);
}

} // namespace IxoChatEngine
