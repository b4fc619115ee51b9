#pragma once

#include "async/Future.h"
#include "inclass/InClassTypes.h"

namespace IxoChatEngine {

/// Asks for the slave classes of a class, and then each of their schools for the names of their courses. The
/// answers are handled on \a receiver's thread, for as long as it lives.
ixo_async::Future<NamedClasses> lookUpSlaveClasses(QObject *receiver, quint64 schoolId, quint64 courseId,
                                                   quint64 classId);

} // namespace IxoChatEngine
