#pragma once

#include <QCoreApplication>

namespace IxoChatEngine {

/// Gives a singleton to the application's thread, because the thread that first asks for it may end.
template <typename T>
T *processWide(T *object)
{
    if (const auto *application = QCoreApplication::instance())
        object->moveToThread(application->thread());
    return object;
}

} // namespace IxoChatEngine
