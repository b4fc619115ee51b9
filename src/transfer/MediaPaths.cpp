#include "transfer/MediaPaths.h"

#include "platform/common/MediaManager.h"
#include "transfer/PlainId.h"
#include "transfer/UserFolder.h"

#include <QDir>
#include <QImageReader>

namespace IxoChatEngine {
namespace {

/// Compares names itself, because a name filter would read a peer's id as a wildcard.
QString existingImageName(const QString &dir, const QString &imageId)
{
    const QString stem = imageId + u'.';
    const QByteArrayList formats = QImageReader::supportedImageFormats();
    for (const QString &name : QDir(dir).entryList()) {
        if (name.startsWith(stem, Qt::CaseInsensitive)
            && formats.contains(name.mid(stem.size()).toLower().toUtf8()))
            return name;
    }
    return stem + QLatin1String("jpg");
}

QString suffixedImagePath(const QString &dir, const QString &imageId, const QString &suffix)
{
    if (!isPlainId(imageId) || !isPlainId(suffix))
        return {};
    return dir + u'/' + (suffix.isEmpty() ? existingImageName(dir, imageId) : imageId + u'.' + suffix);
}

} // namespace

QString getChatAudioFolder()
{
    return userFolder(QLatin1String("audiofile"));
}

QString getChatAudioPath(const QString &audioId)
{
    return isPlainId(audioId) ? getChatAudioFolder() + u'/' + audioId : QString();
}

QString saveChatVoice(const QString &audioId, const QByteArray &bytes)
{
    if (isPlainId(audioId))
        MediaManager::instance().saveChatVoice(audioId, bytes);
    return audioId;
}

QString getChatImageInClassDir(quint64 contactsId, ChatImageQuality quality)
{
    const QLatin1String qualityFolder(quality == ChatImageQuality::Low ? "low_quality" : "high_quality");
    return userFolder(QLatin1String("chat_class_imagefile")) + u'/' + QString::number(contactsId) + u'/'
           + qualityFolder;
}

QString getChatImageInClassPath(quint64 contactsId, const QString &imageId, ChatImageQuality quality,
                                const QString &suffix)
{
    return suffixedImagePath(getChatImageInClassDir(contactsId, quality), imageId, suffix);
}

QString getQuestionImageDir(quint64 contactsId)
{
    return userFolder(QLatin1String("questionimagefile")) + u'/' + QString::number(contactsId);
}

QString getQuestionImagePath(quint64 contactsId, const QString &imageId, const QString &suffix)
{
    return suffixedImagePath(getQuestionImageDir(contactsId), imageId, suffix);
}

} // namespace IxoChatEngine
