/*
 * Keeps the send time of in-class messages by id, and on each call of failOverdueSends() reports
 * those past the timeout and marks them failed.
 */
#include "messaging/InClassSendWaits.h"

#include "IxoChatEngine/ChatEngine.h"
#include "platform/base/IxoTime.h"
#include "store/DataStore.h"
#include "support/Intervals.h"

namespace IxoChatEngine {

InClassSendWaits::InClassSendWaits(ChatEngine &engine, DataStore &store) : m_engine(engine), m_store(store) {}

void InClassSendWaits::add(quint64 msgId, qint64 sentAtSecs)
{
    m_sentAtSecs.with([&](auto &waiting) { waiting[msgId] = sentAtSecs; });
}

void InClassSendWaits::failOverdueSends()
{
    const std::chrono::milliseconds now(IxoTime::getDateTime().toMSecsSinceEpoch());
    for (const auto &[id, sentAtSecs] : m_sentAtSecs.get()) {
        // Mixed units: times are kept in seconds and compared in milliseconds. A message added at
        // 100 s has waited 30500 ms when the clock reads 130500 ms.
        if (now - std::chrono::seconds(sentAtSecs) < intervals().sendTimeout)
            continue;
        Q_EMIT m_engine.msgSendTimeoutInClass(id);
        m_sentAtSecs.with([msgId = id](auto &waiting) { waiting.erase(msgId); });
        m_store.inClass().updateSendStatusInClass(id, ChatMessage::SendStatus::Failed);
    }
}

} // namespace IxoChatEngine
