/*
 * Takes the batches that the dispatcher releases, logs their messages and hands each batch to the
 * view as one signal.
 */
#include "inclass/InClassFeed.h"

#include "IxoChatEngine/ChatInClassEngine.h"
#include "support/Intervals.h"
#include "support/Logging.h"

namespace IxoChatEngine {

InClassFeed::InClassFeed(ChatInClassEngine &engine)
    : m_engine(engine),
      m_batchDispatcher(intervals().batchPause)
{
    // The handler holds a bare pointer to this object, which must therefore outlive the last
    // batch.
    m_batchDispatcher.setHandler([this](const auto &batch) { emitReceivedBatch(batch); });
}

void InClassFeed::emitReceivedBatch(const std::vector<ChatInClassMessagePtr> &batch)
{
    qCInfo(lcInClass) << "send message of mine, message num:" << batch.size();
    for (const ChatInClassMessagePtr &msg : batch)
        qCInfo(lcInClass) << "send signal create msg of mine, id:" << msg->msgId()
                          << "content:" << msg->content();
    Q_EMIT m_engine.receiveMsgInClass(batch);
}

} // namespace IxoChatEngine
