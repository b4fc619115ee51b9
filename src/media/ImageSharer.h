#pragma once

#include "platform/common/ChatMsg.h"
#include "support/Namespaces.h"

#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace IxoChatEngine {

class ImageSender;
class MessagePublisher;
class SendRoad;

/// Passes one picture on to several clusters, each as a message of its own, on a thread of its own for each
/// call. The threads are the sharer's: stop() ends and joins them.
class ImageSharer
{
public:
    ImageSharer(MessagePublisher &publisher, SendRoad &road, ImageSender &images);
    ~ImageSharer();
    Q_DISABLE_COPY_MOVE(ImageSharer)

    /// Returns at once. \a thumbnailPath is a local file, or else a path on the file server.
    void shareImage(const std::vector<ClusterID> &targets, uint time, const QString &content,
                    const QString &extra, const QString &thumbnailPath);

    /// Ends the shares that still run, promptly, and waits for their threads.
    void stop();

private:
    struct Job
    {
        std::vector<ClusterID> targets;
        uint time = 0;
        QString content;
        QString extra;
        QString thumbnailPath;
    };
    struct Worker
    {
        std::thread thread;
        bool done = false;
    };

    void share(const Job &job);
    /// False when the download failed, or the sharer stopped while it waited.
    bool downloadThumbnail(const QString &imageId, const QString &path);
    bool isStopping();

    MessagePublisher &m_publisher;
    SendRoad &m_road;
    ImageSender &m_images;

    std::mutex m_mutex;
    bool m_stopping = false;
    std::list<Worker> m_workers;
};

} // namespace IxoChatEngine
