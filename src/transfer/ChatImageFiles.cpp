#include "transfer/ChatImageFiles.h"

#include "support/Logging.h"
#include "transfer/PlainId.h"
#include "transfer/Thumbnails.h"
#include "transfer/UserFolder.h"

#include <QDir>
#include <QUrl>

namespace IxoChatEngine {
namespace {

QString createdFolder(QString path)
{
    if (!QFileInfo::exists(path))
        QDir().mkpath(path);
    return path;
}

QString imagePathIn(const QString &folder, const QString &imageId, QLatin1String ending)
{
    return isPlainId(imageId) ? QDir::fromNativeSeparators(folder) + u'/' + imageId + ending : QString();
}

} // namespace

QString ChatImageFiles::getChatImageFolder() const
{
    return createdFolder(userFolder(m_folderName));
}

QString ChatImageFiles::getChatImageTinyFolder() const
{
    return createdFolder(userFolder(m_folderName) + QLatin1String("/tiny"));
}

QString ChatImageFiles::getChatImageFile(const QString &imageId) const
{
    return imagePathIn(getChatImageFolder(), imageId, QLatin1String(".dat"));
}

QString ChatImageFiles::getChatImageThumbnail(const QString &imageId) const
{
    return imagePathIn(getChatImageTinyFolder(), imageId, QLatin1String("_t.dat"));
}

bool ChatImageFiles::generateChatImage(const QString &imageId, const QUrl &url, bool onlyThumbnail) const
{
    const QString source = url.toLocalFile();
    if (!onlyThumbnail && !QFile::copy(source, getChatImageFile(imageId))) {
        qCWarning(lcTransfer) << "generate chat image file failed, url:" << url.toString();
        return false;
    }

    const QImage picture(source);
    if (picture.isNull()) {
        qCWarning(lcTransfer) << "invaild image, url:" << url.toString();
        return false;
    }

    Thumbnail thumbnail = makeThumbnail(picture, QFileInfo(source).size());
    localSaveThumbnail(getChatImageThumbnail(imageId), thumbnail.image, thumbnail.quality);
    return true;
}

QString ChatImageFiles::saveThumbnail(const QString &imageId, const QByteArray &bytes) const
{
    QFile file(getChatImageThumbnail(imageId));
    if (bytes.isEmpty() && file.exists())
        return imageId;

    if (file.fileName().isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) < 0
        || !file.flush())
        qCWarning(lcTransfer) << "save thumbnail failed:" << imageId;
    return imageId;
}

void ChatImageFiles::saveVideoMsgCoverImage(const QString &imageId, QImage &coverImage) const
{
    localSaveThumbnail(getChatImageThumbnail(imageId), coverImage);
}

void ChatImageFiles::removeImageFiles(const QString &imageId) const
{
    if (!isPlainId(imageId))
        return;
    QFile::remove(getChatImageFile(imageId));
    QFile::remove(getChatImageThumbnail(imageId));
}

} // namespace IxoChatEngine
