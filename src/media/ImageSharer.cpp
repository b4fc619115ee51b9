/*
 * Passes a picture on to several chats from a background thread. The thumbnail is brought in once
 * under a fresh image id, from the disk or the file server, and each target then gets a message of
 * its own that refers to that id. A message is claimed, published and handed to the send road,
 * whose start step goes through the image sender. One mutex guards the stop flag and the list of
 * workers, which callers and workers share.
 */
#include "media/ImageSharer.h"

#include "media/ImageSender.h"
#include "messaging/MessagePublisher.h"
#include "messaging/SendRoad.h"
#include "platform/base/IxoBaseUtils.h"
#include "platform/core/CoreEngine.h"
#include "platform/webproxy/IxoNetworkUtil.h"
#include "support/Intervals.h"
#include "support/Logging.h"
#include "transfer/ChatImageFiles.h"

#include <QFile>
#include <QUrl>

#include <condition_variable>

namespace IxoChatEngine {

namespace {

/// How soon a download that is waited for notices stop().
constexpr std::chrono::milliseconds stopCheckInterval(50);

} // namespace

ImageSharer::ImageSharer(MessagePublisher &publisher, SendRoad &road, ImageSender &images)
    : m_publisher(publisher),
      m_road(road),
      m_images(images)
{
}

ImageSharer::~ImageSharer()
{
    // A std::thread destroyed while still joinable ends the program, so the workers are joined
    // first.
    stop();
}

void ImageSharer::shareImage(const std::vector<ClusterID> &targets, uint time, const QString &content,
                             const QString &extra, const QString &thumbnailPath)
{
    const std::lock_guard lock(m_mutex);
    if (m_stopping)
        return;
    // The threads of earlier shares are joined here, so that they don't pile up.
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (it->done) {
            // The worker set done under the mutex that is held here, so it needs that lock no more
            // and the join can't deadlock.
            it->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
    // A list keeps its elements in place, so the thread's reference to its worker survives other
    // insertions and erasures, and the swap in stop(). The lock held here also keeps done from
    // being set before the thread is assigned.
    Worker &worker = m_workers.emplace_back();
    worker.thread = std::thread([this, &worker, job = Job{targets, time, content, extra, thumbnailPath}] {
        share(job);
        const std::lock_guard done(m_mutex);
        worker.done = true;
    });
}

void ImageSharer::stop()
{
    std::list<Worker> workers;
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        workers.swap(m_workers);
    }
    // Joined without the lock, because a worker takes it in isStopping() and to set done.
    for (Worker &worker : workers)
        worker.thread.join();
}

bool ImageSharer::isStopping()
{
    const std::lock_guard lock(m_mutex);
    return m_stopping;
}

void ImageSharer::share(const Job &job)
{
    // One id serves all targets. A failed download doesn't end the share: the messages are still
    // published, and sendWithThumbnail() then fails them for want of a thumbnail.
    const QString imageId = IxoBaseUtils::createUuid();
    if (QFile::exists(job.thumbnailPath))
        chatImages.generateChatImage(imageId, QUrl::fromLocalFile(job.thumbnailPath), false);
    else
        downloadThumbnail(imageId, job.thumbnailPath);

    const QString talker = CoreEngine::instance()->getTalkerName();
    for (const ClusterID &target : job.targets) {
        // Checked before each target, so a stop leaves the remaining ones without a message, while
        // those already handed to the road go on.
        if (isStopping())
            return;
        const ClusterCheck check = checkCluster(target);
        if (check.isUnknown())
            continue;

        // Each target's message is its own, with a local id of its own.
        const ChatMsgPtr msg = makeOwnMessage(target, ChatMsgType::Image, check);
        msg->setStrTalker(talker);
        msg->setTime(job.time);
        msg->setContent(job.content);
        msg->encodeToContent(ContentKey::FileId, imageId);
        msg->setExtra(job.extra);
        ClaimSet::Claim claim = m_road.claimToSend(*msg);
        m_publisher.publish(msg);
        m_road.send(std::move(claim), check, msg,
                    [this, msg] { return m_images.sendWithThumbnail(msg, true); });
    }
}

bool ImageSharer::downloadThumbnail(const QString &imageId, const QString &path)
{
    // The network thread may answer after the sharer has stopped waiting, or is gone: the answer has a home
    // of its own, where it is dropped.
    struct Download
    {
        std::mutex mutex;
        std::condition_variable arrived;
        std::shared_ptr<IxoNetworkResult> result;
    };
    const auto download = std::make_shared<Download>();

    const QString address = IxoBaseUtils::urlSplicing(CoreEngine::instance()->getFileServerUrl(), path);
    const std::shared_ptr<IxoNetworkTask> task =
        IxoNetworkUtil::instance()->get(address, IxoNetworkUtil::RequestParams(QVariantMap()));
    const auto patience = intervals().thumbnailDownload;
    task->setTimeout(int(patience.count()));
    task->run().then([download](const std::shared_ptr<IxoNetworkResult> &result) {
        {
            const std::lock_guard lock(download->mutex);
            download->result = result;
        }
        download->arrived.notify_all();
    });

    std::shared_ptr<IxoNetworkResult> result;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // stop() doesn't signal this condition, so the wait goes in slices: with 50 ms each, a stop is
    // noticed after about 50 ms instead of the whole patience.
    while (!result && !isStopping() && std::chrono::steady_clock::now() < deadline) {
        std::unique_lock lock(download->mutex);
        download->arrived.wait_for(lock, stopCheckInterval, [&] { return download->result != nullptr; });
        result = download->result;
    }
    if (!result) {
        qCWarning(lcMedia) << "Download thumb failed, result is null or timeout";
        return false;
    }
    if (result->qtNetworkError() != 0) {
        qCWarning(lcMedia) << "Download thumb failed, error:" << result->getErrorInfoError();
        return false;
    }
    chatImages.saveThumbnail(imageId, result->getBytesData());
    return true;
}

} // namespace IxoChatEngine
