#pragma once

#include "platform/webproxy/FileUploadManager.h"

namespace IxoChatEngine {

inline QSharedPointer<UploadPathPrefixPod> chatUploadPrefix()
{
    return QSharedPointer<UploadPathPrefixPod>::create(
        UploadPathPrefixPod{QStringLiteral("01"), TokenFlag::ChatFile});
}

inline QSharedPointer<UploadPathPrefixPod> inClassUploadPrefix()
{
    return QSharedPointer<UploadPathPrefixPod>::create(
        UploadPathPrefixPod{QStringLiteral("02"), TokenFlag::ChatFile});
}

} // namespace IxoChatEngine
