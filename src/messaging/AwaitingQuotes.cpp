/*
 * Keeps messages under their cluster and message id while they wait, so that a command naming the
 * same pair can change them in place. Callers bracket the wait with hold and release; a command in
 * between looks the message up under the lock and changes it after the lock is freed.
 */
#include "messaging/AwaitingQuotes.h"

#include "messaging/ServerMessages.h"
#include "store/RecallRule.h"

namespace IxoChatEngine {

void AwaitingQuotes::hold(const ChatMsgPtr &msg)
{
    // A multimap takes a second object with the same key, so one message may be held more than
    // once.
    m_waiting.with([&](auto &waiting) { waiting.emplace(Key(msg->clusterID(), msg->msgID()), msg); });
}

void AwaitingQuotes::release(const ChatMsgPtr &msg)
{
    m_waiting.with([&](auto &waiting) {
        // Compares pointers, not ids, so that one release leaves another object with the same key
        // waiting. At most one entry goes, and the loop ends there, as the erased iterator is no
        // longer valid.
        const auto [first, last] = waiting.equal_range(Key(msg->clusterID(), msg->msgID()));
        for (auto entry = first; entry != last; ++entry) {
            if (entry->second == msg) {
                waiting.erase(entry);
                return;
            }
        }
    });
}

template <typename Command>
ChatMsgPtr AwaitingQuotes::find(const Command &command) const
{
    // A command that the server refused must change nothing.
    if (command.GetResponseCode() != ResponseCode::Success)
        return nullptr;
    const Key key(clusterOf(command), command.GetTargetMsgID());
    return m_waiting.with([&](const auto &waiting) {
        const auto found = waiting.find(key);
        return found == waiting.end() ? nullptr : found->second;
    });
}

template <typename Command>
void AwaitingQuotes::hideOrShow(const Command &command, bool isSensitive)
{
    const ChatMsgPtr msg = find(command);
    if (!msg)
        return;
    // Show takes the same path for either command class; only Hide tells sensitive from plain.
    const QString option = QString::fromStdString(command.GetOption());
    if (command.GetOperation() == HideShowOperation::Show)
        msg->recover();
    else if (command.GetOperation() == HideShowOperation::Hide && isSensitive)
        msg->shieldingSensitive(command.GetSourceUID(), command.GetTimestamp(), option);
    else if (command.GetOperation() == HideShowOperation::Hide)
        msg->shielding(command.GetSourceUID(), command.GetTimestamp(), option);
}

void AwaitingQuotes::onCancelChatInGroup(const CancelChatInGroup::Response &command)
{
    if (const ChatMsgPtr msg = find(command))
        markRecalled(*msg);
}

void AwaitingQuotes::onHideShowChatInGroup(const ChatHideShow::Response &command)
{
    hideOrShow(command, false);
}

void AwaitingQuotes::onHideShowSensitiveChatInGroup(const SensitiveChatHideShow::Response &command)
{
    hideOrShow(command, true);
}

} // namespace IxoChatEngine
