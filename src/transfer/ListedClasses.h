#pragma once

#include "platform/serverproxy/CourseMessages.h"

namespace IxoChatEngine {

/// Whether a class belongs in its course's class list.
inline bool isListedClass(const ServerProxy::ClassInfo &info)
{
    constexpr quint8 unlistedType = 4;
    constexpr quint32 unlistedIndex = 1;
    constexpr quint8 deletedStatus = 255;
    return info.getStatus() != deletedStatus
           && !(info.getType() == unlistedType && info.getClassIndex() == unlistedIndex);
}

} // namespace IxoChatEngine
