#include "inclass/InClassAckTracker.h"

#include "IxoChatEngine/ChatInClassEngine.h"
#include "inclass/ChatInClassMessageStore.h"
#include "platform/base/IxoTime.h"
#include "platform/core/CoreEngine.h"
#include "platform/serverproxy/InClassMessages.h"
#include "support/Intervals.h"
#include "support/Logging.h"

#include <algorithm>

namespace IxoChatEngine {

InClassAckTracker::InClassAckTracker(ChatInClassEngine &engine, ChatInClassMessageStore &store)
    : m_engine(engine),
      m_store(store)
{
}

void InClassAckTracker::addToSendWaitList(const ChatInClassMessagePtr &msg, qint64 startMSecs)
{
    const Entry send{Operation::Send, msg->id(), msg, startMSecs};
    m_waitList.with([&](std::vector<Entry> &entries) {
        const auto waiting = std::ranges::find_if(entries, [&](const Entry &entry) {
            return entry.operation == Operation::Send && entry.tag == send.tag && !entry.isEnding;
        });
        if (waiting == entries.end())
            entries.push_back(send);
        else
            *waiting = send;
    });
}

bool InClassAckTracker::isWaiting(quint64 localId) const
{
    return m_waitList.with([&](const std::vector<Entry> &entries) {
        return std::ranges::any_of(entries, [&](const Entry &entry) {
            return entry.operation == Operation::Send && entry.tag == localId;
        });
    });
}

void InClassAckTracker::addCommand(Operation operation, const ChatInClassMessagePtr &target)
{
    const Entry command{operation, target->mainId(), target};
    m_waitList.with([&](std::vector<Entry> &entries) {
        entries.push_back(command);
        // Sends leave through their time-out.
        m_commandBound.trim(entries, [](const Entry &entry) { return entry.operation != Operation::Send; });
    });
}

void InClassAckTracker::onAckChatInClass(const AckChatInClassResponse &response)
{
    if (response.GetRspCode() == ResponseCode::Success) {
        applyAck(response.GetTag(), response.GetMsgMainID());
        return;
    }
    qCWarning(lcInClass).noquote() << "error code:" << Qt::hex << response.GetRspCode()
                                   << responseMeaning(response.GetRspCode());
    takeOldest(response.GetTag(), true);
}

void InClassAckTracker::onWaitThreadWorker()
{
    const qint64 latestOverdueStart = IxoTime::getMSecsSinceEpoch() - intervals().sendTimeout.count();
    InClassMessages overdue;
    m_waitList.with([&](std::vector<Entry> &entries) {
        for (Entry &entry : entries) {
            if (entry.operation == Operation::Send && !entry.isEnding
                && entry.startMSecs <= latestOverdueStart) {
                entry.isEnding = true;
                overdue.append(entry.msg);
            }
        }
    });

    for (const ChatInClassMessagePtr &msg : std::as_const(overdue)) {
        msg->setSendStatus(InClassSendStatus::Failed);
        endSend(msg->id());
        Q_EMIT m_engine.msgSendTimeout(msg, msg->id());
    }
}

std::optional<InClassAckTracker::Entry> InClassAckTracker::takeOldest(quint64 tag, bool isRefusal)
{
    return m_waitList.with([&](std::vector<Entry> &entries) -> std::optional<Entry> {
        const auto oldest = std::ranges::find_if(
            entries, [&](const Entry &entry) { return entry.tag == tag && !entry.isEnding; });
        // A refused send stays: the view learns of it through the time-out.
        if (oldest == entries.end() || (isRefusal && oldest->operation == Operation::Send))
            return std::nullopt;
        if (oldest->operation == Operation::Send) {
            oldest->isEnding = true;
            return *oldest;
        }
        Entry entry = std::move(*oldest);
        entries.erase(oldest);
        return entry;
    });
}

void InClassAckTracker::endSend(quint64 localId)
{
    m_waitList.with([&](std::vector<Entry> &entries) {
        const auto ending = std::ranges::find_if(entries, [&](const Entry &entry) {
            return entry.operation == Operation::Send && entry.tag == localId && entry.isEnding;
        });
        if (ending != entries.end())
            entries.erase(ending);
    });
}

void InClassAckTracker::applyAck(quint64 tag, quint32 mainId)
{
    const std::optional<Entry> entry = takeOldest(tag, false);
    if (!entry)
        return;
    if (entry->operation == Operation::Send)
        completeSend(entry->msg, mainId);
    else
        completeCommand(entry->operation, entry->msg);
}

void InClassAckTracker::completeSend(const ChatInClassMessagePtr &msg, quint32 mainId)
{
    msg->setMainId(mainId);
    msg->setSubId(mainId);
    msg->setSendStatus(InClassSendStatus::Sent);
    m_store.updateMessage(*msg);
    endSend(msg->id());
    Q_EMIT m_engine.msgSendSuccess(msg, msg->id(), mainId);
}

void InClassAckTracker::completeCommand(Operation operation, const ChatInClassMessagePtr &target)
{
    target->setOperateUid(CoreEngine::instance()->getCurrentUid());
    if (operation == Operation::Recall) {
        target->setIsUndone(true);
        Q_EMIT m_engine.recallChatMsg(target, target->mainId(), target->subId(), target->senderUid());
    } else if (operation == Operation::Hide) {
        target->setIsDeleted(true);
        Q_EMIT m_engine.deleteChatMsg(target, target->mainId(), target->subId(), target->senderUid());
    } else {
        target->setIsDeleted(false);
        Q_EMIT m_engine.recoverChatMsg(target, target->mainId(), target->subId(), target->senderUid());
    }
}

} // namespace IxoChatEngine
