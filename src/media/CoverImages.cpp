/*
 * Downloads a video cover once for the calls waiting on its address. await() queues them under the
 * mutex, and the first one starts the request. onDownloaded() takes the queue and gives each call
 * a stored image id of its own.
 */
#include "media/CoverImages.h"

#include "platform/base/IxoBaseUtils.h"
#include "platform/webproxy/IxoNetworkUtil.h"
#include "support/LifetimeGuard.h"
#include "support/Logging.h"
#include "transfer/ChatImageFiles.h"
#include "transfer/Thumbnails.h"

namespace IxoChatEngine {

CoverImages::CoverImages(QObject *context, const LifetimeGuard &guard) : m_context(context), m_guard(guard) {}

void CoverImages::await(const QString &url, Waiting waiting)
{
    {
        const std::lock_guard lock(m_mutex);
        std::vector<Waiting> &calls = m_coverImageWaitMap[url];
        calls.push_back(std::move(waiting));
        if (calls.size() > 1)
            return;
    }
    IxoNetworkUtil::instance()
        ->get(url, IxoNetworkUtil::RequestParams(QVariantMap()))
        ->run()
        .then(m_context, m_guard.guarded([this, url](const std::shared_ptr<IxoNetworkResult> &result) {
            // A failed request goes on with empty bytes, so the waiting calls are still answered.
            onDownloaded(url, result->qtNetworkError() == 0 ? result->getBytesData() : QByteArray());
        }));
}

void CoverImages::onDownloaded(const QString &url, const QByteArray &bytes)
{
    const QImage cover = makeVideoCover(bytes);
    qCInfo(lcMedia) << url;
    std::vector<Waiting> calls;
    {
        const std::lock_guard lock(m_mutex);
        // With the entry gone, a later await() starts a new download; the calls run unlocked and
        // may use await() themselves.
        calls = m_coverImageWaitMap.take(url);
    }
    for (const Waiting &call : calls) {
        const QString imageId = IxoBaseUtils::createUuid();
        QImage copy = cover;
        chatImages.saveVideoMsgCoverImage(imageId, copy);
        call(imageId);
    }
}

} // namespace IxoChatEngine
