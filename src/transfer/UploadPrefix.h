#pragma once

#include "platform/webproxy/FileUploadManager.h"

namespace IxoChatEngine {

/// Where an upload of \a prefixCode goes in the object storage; the chat sets none of the storage's options.
inline QSharedPointer<UploadPathPrefixPod> makeUploadPrefix(const QString &prefixCode)
{
    return QSharedPointer<UploadPathPrefixPod>::create(prefixCode, TokenFlag::ChatFile, false, QString(),
                                                       QString(), QString());
}

inline QSharedPointer<UploadPathPrefixPod> chatUploadPrefix()
{
    return makeUploadPrefix(QStringLiteral("01"));
}

inline QSharedPointer<UploadPathPrefixPod> inClassUploadPrefix()
{
    return makeUploadPrefix(QStringLiteral("02"));
}

} // namespace IxoChatEngine
