#include "inclass/InClassAckTracker.h"

#include "IxoChatEngine/ChatInClassEngine.h"
#include "inclass/ChatInClassMessageStore.h"
#include "platform/base/IxoTime.h"
#include "platform/core/CoreEngine.h"
#include "platform/serverproxy/InClassMessages.h"
#include "support/Intervals.h"
#include "support/Logging.h"

#include <algorithm>
#include <atomic>
#include <optional>

namespace IxoChatEngine {

namespace {

/// A local id is a 32-bit value widened with its sign, so its high half is all zeros or all ones; the tags of
/// recalls and hidings have the high half 1.
constexpr quint64 commandTagMark = 1;
constexpr int tagHalfBits = 32;

quint64 nextCommandTag()
{
    // Kept for the process like the local ids, so that a late answer to an engine released since is not
    // taken for a new engine's command.
    static std::atomic<quint32> commandCounter = 0;
    return (commandTagMark << tagHalfBits) | ++commandCounter;
}

bool isCommandTag(quint64 tag)
{
    return tag >> tagHalfBits == commandTagMark;
}

/// The send of \a localId that is waiting, or whose end is being recorded.
template <typename Sends>
auto findSend(Sends &sends, quint64 localId, bool isEnding)
{
    return std::ranges::find_if(
        sends, [&](const auto &send) { return send.localId == localId && send.isEnding == isEnding; });
}

} // namespace

InClassAckTracker::InClassAckTracker(ChatInClassEngine &engine, ChatInClassMessageStore &store)
    : m_engine(engine),
      m_store(store)
{
}

void InClassAckTracker::addToSendWaitList(const ChatInClassMessagePtr &msg, qint64 startMSecs)
{
    const PendingSend send{msg->id(), msg, startMSecs};
    m_sends.with([&](std::vector<PendingSend> &sends) {
        const auto waiting = findSend(sends, send.localId, false);
        if (waiting == sends.end())
            sends.push_back(send);
        else
            *waiting = send;
    });
}

bool InClassAckTracker::isWaiting(quint64 localId) const
{
    return m_sends.with([&](const std::vector<PendingSend> &sends) {
        return std::ranges::find(sends, localId, &PendingSend::localId) != sends.end();
    });
}

quint64 InClassAckTracker::addCommand(Operation operation, const ChatInClassMessagePtr &target)
{
    const PendingCommand command{nextCommandTag(), operation, target};
    m_commands.with([&](std::vector<PendingCommand> &commands) {
        commands.push_back(command);
        m_commandBound.trim(commands);
    });
    return command.tag;
}

void InClassAckTracker::onAckChatInClass(const AckChatInClassResponse &response)
{
    const bool isSuccess = response.GetRspCode() == ResponseCode::Success;
    if (!isSuccess)
        qCWarning(lcInClass) << "error code:" << Qt::hex << response.GetRspCode();
    if (isCommandTag(response.GetTag()))
        answerCommand(response.GetTag(), isSuccess);
    else if (isSuccess)
        acknowledgeSend(response.GetTag(), response.GetMsgMainID());
    // A refused send stays: the view learns of it through the time-out.
}

void InClassAckTracker::onWaitThreadWorker()
{
    const qint64 latestOverdueStart = IxoTime::getMSecsSinceEpoch() - intervals().sendTimeout.count();
    InClassMessages overdue;
    m_sends.with([&](std::vector<PendingSend> &sends) {
        for (PendingSend &send : sends) {
            if (!send.isEnding && send.startMSecs <= latestOverdueStart) {
                send.isEnding = true;
                overdue.append(send.msg);
            }
        }
    });

    for (const ChatInClassMessagePtr &msg : std::as_const(overdue)) {
        msg->setSendStatus(InClassSendStatus::Failed);
        endSend(msg->id());
        Q_EMIT m_engine.msgSendTimeout(msg, msg->id());
    }
}

void InClassAckTracker::acknowledgeSend(quint64 localId, quint32 mainId)
{
    const ChatInClassMessagePtr msg = m_sends.with([&](std::vector<PendingSend> &sends) {
        const auto waiting = findSend(sends, localId, false);
        if (waiting == sends.end())
            return ChatInClassMessagePtr();
        waiting->isEnding = true;
        return waiting->msg;
    });
    if (msg)
        completeSend(msg, mainId);
    else
        qCInfo(lcInClass) << "late acknowledgement of a send that has ended, local id:" << localId;
}

void InClassAckTracker::answerCommand(quint64 tag, bool isCarriedOut)
{
    const auto command = m_commands.with([&](std::vector<PendingCommand> &commands) {
        const auto waiting = std::ranges::find(commands, tag, &PendingCommand::tag);
        if (waiting == commands.end())
            return std::optional<PendingCommand>();
        std::optional<PendingCommand> taken = std::move(*waiting);
        commands.erase(waiting);
        return taken;
    });
    if (!command)
        qCInfo(lcInClass) << "late answer to a recall or hiding that was given up, tag:" << Qt::hex << tag;
    else if (isCarriedOut)
        completeCommand(command->operation, command->target);
}

void InClassAckTracker::endSend(quint64 localId)
{
    m_sends.with([&](std::vector<PendingSend> &sends) {
        const auto ending = findSend(sends, localId, true);
        if (ending != sends.end())
            sends.erase(ending);
    });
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
