#pragma once

#include "platform/common/ChatImageQuality.h"
#include "support/Namespaces.h"

#include <QString>

// The signed-in user's voice, in-class and question files; chat images are in ChatImageFiles.h. No getter
// creates a folder, and a file getter gives the empty text for an id or suffix that fails isPlainId().

namespace IxoChatEngine {

QString getChatAudioFolder();
QString getChatAudioPath(const QString &audioId);

/// Hands a received voice to the media store, unless its id is refused. Returns \a audioId.
QString saveChatVoice(const QString &audioId, const QByteArray &bytes);

/// \a contactsId is ContactsID::id(). Without a suffix a path names the image's existing file, or else a
/// ".jpg".
QString getChatImageInClassDir(quint64 contactsId, ChatImageQuality quality);
QString getChatImageInClassPath(quint64 contactsId, const QString &imageId, ChatImageQuality quality,
                                const QString &suffix);
QString getQuestionImageDir(quint64 contactsId);
QString getQuestionImagePath(quint64 contactsId, const QString &imageId, const QString &suffix);

} // namespace IxoChatEngine
