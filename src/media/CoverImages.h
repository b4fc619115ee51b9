#pragma once

#include "support/Namespaces.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <mutex>
#include <vector>

namespace IxoChatEngine {

class LifetimeGuard;

/// The cover images of video messages, downloaded once for however many sends wait for the same address.
/// Any thread; the waiting calls run on the thread of the context it is given, and not at all once the guard
/// has ended.
class CoverImages
{
public:
    /// Gets the id under which the cover was stored as a chat thumbnail.
    using Waiting = std::function<void(const QString &imageId)>;

    CoverImages(QObject *context, const LifetimeGuard &guard);

    /// Calls \a waiting once the cover at \a url has been downloaded, or has failed to.
    void await(const QString &url, Waiting waiting);

private:
    void onDownloaded(const QString &url, const QByteArray &bytes);

    QObject *const m_context;
    const LifetimeGuard &m_guard;
    std::mutex m_mutex;
    QMap<QString, std::vector<Waiting>> m_coverImageWaitMap;
};

} // namespace IxoChatEngine
