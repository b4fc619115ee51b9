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

void InClassAckTracker::addToSendWaitList(const ChatInClassMessagePtr &msg, qint64 startMSecs,
                                          quint32 sequence)
{
    const PendingSend send{sequence, msg->id(), msg, startMSecs};
    m_waits.with([&](Waits &waits) {
        const auto waiting = std::ranges::find_if(waits.sends, [&](const PendingSend &entry) {
            return entry.localId == send.localId && !entry.isEnding;
        });
        if (waiting == waits.sends.end()) {
            waits.sends.push_back(send);
            return;
        }
        waits.remember({waiting->sequence, EndedRequest::Kind::Send, waiting->localId});
        *waiting = send;
    });
}

bool InClassAckTracker::isWaiting(quint64 localId) const
{
    return m_waits.with([&](const Waits &waits) {
        return std::ranges::find(waits.sends, localId, &PendingSend::localId) != waits.sends.end();
    });
}

void InClassAckTracker::addCommand(Operation operation, const ChatInClassMessagePtr &target, quint32 sequence)
{
    m_waits.with([&](Waits &waits) {
        waits.commands.push_back({sequence, operation, target});
        if (waits.commands.size() > m_commandBound.most()) {
            const PendingCommand &leaving = waits.commands.front();
            waits.remember({leaving.sequence, EndedRequest::Kind::Command, leaving.target->mainId()});
        }
        m_commandBound.trim(waits.commands);
    });
}

void InClassAckTracker::onAckChatInClass(const AckChatInClassResponse &response)
{
    const bool isSuccess = response.GetRspCode() == ResponseCode::Success;
    if (!isSuccess)
        qCWarning(lcInClass).noquote()
            << "error code:" << Qt::hex << response.GetRspCode() << responseMeaning(response.GetRspCode());

    const Answered answered = takeAnswered(response.GetSequence(), isSuccess);
    if (const auto *send = std::get_if<PendingSend>(&answered))
        completeSend(*send, response.GetMsgMainID());
    else if (const auto *command = std::get_if<PendingCommand>(&answered))
        completeCommand(command->operation, command->target);
    else if (const auto *ended = std::get_if<EndedRequest>(&answered))
        logLate(*ended);
    else if (std::holds_alternative<UnknownRequest>(answered))
        qCInfo(lcInClass) << "answer to a request that this engine did not make, sequence:"
                          << response.GetSequence();
}

void InClassAckTracker::onWaitThreadWorker()
{
    const qint64 latestOverdueStart = IxoTime::getMSecsSinceEpoch() - intervals().sendTimeout.count();
    std::vector<PendingSend> overdue;
    m_waits.with([&](Waits &waits) {
        for (PendingSend &send : waits.sends) {
            if (!send.isEnding && send.startMSecs <= latestOverdueStart) {
                send.isEnding = true;
                waits.remember({send.sequence, EndedRequest::Kind::Send, send.localId});
                overdue.push_back(send);
            }
        }
    });

    for (const PendingSend &send : overdue) {
        send.msg->setSendStatus(InClassSendStatus::Failed);
        endSend(send.sequence);
        Q_EMIT m_engine.msgSendTimeout(send.msg, send.msg->id());
    }
}

InClassAckTracker::Answered InClassAckTracker::takeAnswered(quint32 sequence, bool isSuccess)
{
    return m_waits.with([&](Waits &waits) -> Answered {
        if (const auto send = std::ranges::find(waits.sends, sequence, &PendingSend::sequence);
            send != waits.sends.end()) {
            // A refused send stays: the view learns of it through the time-out.
            if (!isSuccess || send->isEnding)
                return {};
            send->isEnding = true;
            return *send;
        }
        if (const auto command = std::ranges::find(waits.commands, sequence, &PendingCommand::sequence);
            command != waits.commands.end()) {
            // Its sequence is never answered again, so a refused one has nothing left to wait for.
            PendingCommand taken = std::move(*command);
            waits.commands.erase(command);
            return isSuccess ? Answered(std::move(taken)) : Answered();
        }
        if (const auto ended = std::ranges::find(waits.ended, sequence, &EndedRequest::sequence);
            ended != waits.ended.end())
            return *ended;
        return UnknownRequest();
    });
}

void InClassAckTracker::logLate(const EndedRequest &ended)
{
    if (ended.kind == EndedRequest::Kind::Send)
        qCInfo(lcInClass) << "late acknowledgement of a send that has ended, local id:" << ended.id;
    else
        qCInfo(lcInClass) << "late answer to a recall or hiding that was given up, main id:" << ended.id;
}

void InClassAckTracker::completeSend(const PendingSend &send, quint32 mainId)
{
    const ChatInClassMessagePtr &msg = send.msg;
    msg->setMainId(mainId);
    msg->setSubId(mainId);
    msg->setSendStatus(InClassSendStatus::Sent);
    m_store.updateMessage(*msg);
    endSend(send.sequence);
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

void InClassAckTracker::endSend(quint32 sequence)
{
    m_waits.with([&](Waits &waits) {
        const auto ending = std::ranges::find(waits.sends, sequence, &PendingSend::sequence);
        if (ending != waits.sends.end())
            waits.sends.erase(ending);
    });
}

void InClassAckTracker::Waits::remember(const EndedRequest &request)
{
    ended.push_back(request);
    if (ended.size() > endedBound)
        ended.pop_front();
}

} // namespace IxoChatEngine
