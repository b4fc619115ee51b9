#pragma once

#include <QImage>

class QJsonObject;

namespace IxoChatEngine {

/// Leaves the JPEG quality to the writer.
inline constexpr int defaultJpegQuality = -1;

struct Thumbnail
{
    QImage image;
    int quality = defaultJpegQuality;
};

/// The thumbnail of a picture whose file has \a fileSize bytes.
Thumbnail makeThumbnail(const QImage &picture, qint64 fileSize);

/// Writes \a image as a JPEG. One with an alpha channel is first replaced by itself on white.
bool localSaveThumbnail(const QString &thumbnailPath, QImage &image, int quality = defaultJpegQuality);

/// A downloaded video cover, stretched to the size in which covers are shown; null when \a bytes are no
/// picture.
QImage makeVideoCover(const QByteArray &bytes);

/// The address of the thumbnail that a share reply names, or the empty text.
QString decodeThumbnail(const QJsonObject &jsonData);

/// \a suffix must be in lower case.
bool isVideoSuffix(const QString &suffix);

} // namespace IxoChatEngine
