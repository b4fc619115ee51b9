#pragma once

#include <QByteArray>
#include <QMetaType>

#include <memory>

namespace IxoChatEngine {

/// Registers T under both names by which a signal or a host may spell it: inside the namespace and in full.
/// Qt looks an argument's type up as the signal's text spells it.
template <typename T>
void registerSignalType(const char *shortName, const char *qualifiedName)
{
    qRegisterMetaType<T>(qualifiedName);
    qRegisterMetaType<T>(shortName);
}

/// Registers the pointer in which server messages of class T arrive, so that a handler slot that takes one
/// can be invoked queued by name. \a name is the class as the slot spells it; the classes live in no
/// namespace, so it is their one name.
template <typename T>
void registerServerMessage(const char *name)
{
    const QByteArray pointer = "std::shared_ptr<" + QByteArray(name) + '>';
    qRegisterMetaType<std::shared_ptr<T>>(pointer.constData());
}

} // namespace IxoChatEngine
