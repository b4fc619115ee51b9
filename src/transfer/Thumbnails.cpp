/*
 * Shrinks pictures and video covers, writes JPEG files and finds a thumbnail's address in a share
 * reply. makeThumbnail returns an image together with a quality, in the form that
 * localSaveThumbnail takes. Covers go their own way, to a fixed size. Nothing is kept between
 * calls.
 */
#include "transfer/Thumbnails.h"

#include "support/Logging.h"
#include "transfer/WebKeys.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <algorithm>

namespace IxoChatEngine {
namespace {

constexpr int thumbnailSide = 300;
constexpr int reducedJpegQuality = 50;
constexpr qint64 kilobyte = 1024;
constexpr qint64 smallPictureLimitKb = 30;
constexpr qint64 scaledPictureLimitKb = 60;
constexpr qint64 longPictureLimitKb = 90;
constexpr QSize portraitCoverSize(153, 272);
constexpr char thumbnailFormat[] = "jpg";

// The division drops the remainder, so a limit of 30 still admits 31743 bytes, while 31744 (31 KB)
// gets the reduced quality.
int jpegQualityFor(qint64 size, qint64 limitKb)
{
    return size / kilobyte <= limitKb ? defaultJpegQuality : reducedJpegQuality;
}

qint64 sizeAsJpeg(const QImage &image)
{
    QBuffer buffer;
    image.save(&buffer, thumbnailFormat, defaultJpegQuality);
    return buffer.size();
}

QImage flattenedOnWhite(const QImage &image)
{
    QImage flat(image.size(), QImage::Format_RGB888);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    // Into the whole rectangle, or a picture named "@2x" would be drawn at half its size.
    painter.drawImage(flat.rect(), image);
    painter.end();
    return flat;
}

} // namespace

Thumbnail makeThumbnail(const QImage &picture, qint64 fileSize)
{
    const bool wide = picture.width() > thumbnailSide;
    const bool tall = picture.height() > thumbnailSide;
    // One side within 300 is enough to keep the picture unscaled. If the other side is longer, the
    // limit is 90 KB instead of 30: 200x2000 with 100 KB keeps its size but gets quality 50.
    if (!wide || !tall)
        return {picture, jpegQualityFor(fileSize, wide || tall ? longPictureLimitKb : smallPictureLimitKb)};

    // The shorter side becomes 300 and the other follows: 1200x600 gives 600x300. Both sides
    // exceed 300 here, so this never enlarges.
    const QImage scaled = picture.width() <= picture.height()
                              ? picture.scaledToWidth(thumbnailSide, Qt::SmoothTransformation)
                              : picture.scaledToHeight(thumbnailSide, Qt::SmoothTransformation);
    // The file's size says nothing about the scaled picture, so that is encoded in memory to be
    // measured.
    return {scaled, jpegQualityFor(sizeAsJpeg(scaled), scaledPictureLimitKb)};
}

bool localSaveThumbnail(const QString &thumbnailPath, QImage &image, int quality)
{
    // JPEG has no transparency. The caller's own image is replaced, even if the file can't be
    // opened afterwards.
    if (image.hasAlphaChannel())
        image = flattenedOnWhite(image);

    QFile file(thumbnailPath);
    if (thumbnailPath.isEmpty() || !file.open(QIODevice::WriteOnly)) {
        qCWarning(lcTransfer) << "open thumbnail path failed: " << thumbnailPath;
        return false;
    }
    // Flushing here brings out errors of buffered writes, which closing in the destructor would
    // not report.
    if (!image.save(&file, thumbnailFormat, quality) || !file.flush()) {
        qCWarning(lcTransfer) << "write thumbnail image failed" << thumbnailPath;
        return false;
    }
    return true;
}

QImage makeVideoCover(const QByteArray &bytes)
{
    QImage cover = QImage::fromData(bytes);
    if (cover.isNull())
        return cover;

    // This labels the pixels as sRGB without converting their values.
    if (cover.colorSpace().primaries() == QColorSpace::Primaries::Custom)
        cover.setColorSpace(QColorSpace::SRgb);
    // A square cover counts as portrait; 1920x1080 becomes 272x153.
    const QSize size = cover.width() <= cover.height() ? portraitCoverSize : portraitCoverSize.transposed();
    return cover.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QString decodeThumbnail(const QJsonObject &jsonData)
{
    const QLatin1String preferred("thumbnail");
    // Text that doesn't parse gives empty objects, and so the empty result.
    const QJsonDocument file = QJsonDocument::fromJson(jsonData[TransferKey::File].toString().toUtf8());
    const QJsonObject image = file.object().value(QLatin1String("output"))[QLatin1String("IMAGE")].toObject();
    // The midsize entry stands in only when the thumbnail key is absent, not when its value is
    // empty.
    const QString name = image[image.contains(preferred) ? preferred : QLatin1String("midsize")].toString();
    return name.isEmpty() ? QString() : jsonData[QLatin1String("path")].toString() + name;
}

bool isVideoSuffix(const QString &suffix)
{
    constexpr const char *videoSuffixes[] = {"mp4", "3gp", "mpg", "mpeg", "3g2", "avi", "flv", "wmv", "h264",
                                             "m4v", "mj2", "mov", "ogg",  "ogv", "rm",  "qt",  "vob", "webm"};
    return std::ranges::any_of(videoSuffixes,
                               [&](const char *video) { return suffix == QLatin1String(video); });
}

} // namespace IxoChatEngine
