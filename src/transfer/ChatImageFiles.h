#pragma once

#include <QByteArray>
#include <QString>

class QImage;
class QUrl;

namespace IxoChatEngine {

/// The signed-in user's image and thumbnail files of one engine, named by image id. Holds no state, so any
/// thread may use it. An id that fails isPlainId() has no path, and nothing is written or removed for it.
class ChatImageFiles
{
public:
    constexpr explicit ChatImageFiles(QLatin1String folderName) : m_folderName(folderName) {}

    /// Each of the four creates the folder that it names.
    QString getChatImageFolder() const;
    QString getChatImageTinyFolder() const;
    QString getChatImageFile(const QString &imageId) const;
    QString getChatImageThumbnail(const QString &imageId) const;

    /// Copies the picture at \a url, unless \a onlyThumbnail, and writes its thumbnail. False when it can't
    /// be copied or read; a thumbnail that can't be written is only logged.
    bool generateChatImage(const QString &imageId, const QUrl &url, bool onlyThumbnail = false) const;

    /// Stores a received thumbnail and returns \a imageId. Empty \a bytes leave an existing file alone.
    QString saveThumbnail(const QString &imageId, const QByteArray &bytes) const;
    void saveVideoMsgCoverImage(const QString &imageId, QImage &coverImage) const;

    /// Deletes the image and its thumbnail.
    void removeImageFiles(const QString &imageId) const;

private:
    QLatin1String m_folderName;
};

inline const ChatImageFiles chatImages(QLatin1String("chatimage"));
inline const ChatImageFiles inClassImages(QLatin1String("chatimage_inclass"));

} // namespace IxoChatEngine
