#pragma once

#include "platform/common/ClusterID.h"
#include "support/Locked.h"

#include <QtGlobal>

#include <atomic>
#include <cstddef>
#include <deque>
#include <unordered_map>
#include <utility>

namespace IxoChatEngine {

/// The latest requests that ended, by the sequence that their answers carry, so that a late or second answer
/// to one of them is known for what it is. The oldest leave first, without a word: it is a memory, not a
/// wait. Not locked: its owner's lock guards it.
template <typename Ended>
class EndedRequests
{
public:
    static constexpr std::size_t remembered = 1'000;

    /// A request without a sequence is never answered by one.
    void remember(quint32 sequence, Ended ended)
    {
        if (sequence == 0 || !m_bySequence.insert_or_assign(sequence, std::move(ended)).second)
            return;
        m_order.push_back(sequence);
        if (m_order.size() > remembered) {
            m_bySequence.erase(m_order.front());
            m_order.pop_front();
        }
    }

    /// Calls \a step with each sequence and what ended, oldest first.
    template <typename Step>
    void forEach(Step step) const
    {
        for (const quint32 sequence : m_order)
            step(sequence, m_bySequence.at(sequence));
    }

    /// The request sent with \a sequence, or null.
    const Ended *find(quint32 sequence) const
    {
        const auto found = m_bySequence.find(sequence);
        return found != m_bySequence.end() ? &found->second : nullptr;
    }

private:
    std::deque<quint32> m_order;
    std::unordered_map<quint32, Ended> m_bySequence;
};

/// The message that a request is about, by the keys that its answer names it by: an acknowledgement gives its
/// chat and, as its chat sequence, its local id; a notice pin's answer its server id, and perhaps its chat.
struct RequestedMessage
{
    IxoEngine::ClusterID cluster;
    quint64 localId = 0;
    quint64 msgId = 0;
};

/// A request of an engine that was released in this process, whose answer may still come: a send or an
/// operation on a message.
struct EarlierRequest
{
    RequestedMessage message;
    bool isSend = false;
    /// Answered by a notice pin's answer of its own, not by an acknowledgement.
    bool isNoticePin = false;
};

/// The requests of the chat engines that were released in this process, for their successors, which hear
/// their answers. Any thread.
Locked<EndedRequests<EarlierRequest>> &earlierRequests();

/// What the acknowledgements so far have shown of the sequences that the server gives them. The server
/// outlives an engine, so its successor starts from what it learnt. Any thread.
enum class ServerSequences {
    /// Nothing yet: answers are taken in order, as from a server that numbers them itself.
    Unknown,
    /// An answer came under the sequence of a request that waited for it.
    Echoed,
    /// An answer ended a request of the engine's under another sequence, which an echoing server never gives;
    /// nothing changes it back.
    Own,
};

std::atomic<ServerSequences> &serverSequences();
/// Whether the server is known to give its answers the sequences of the requests that they answer.
bool serverEchoesSequences();
/// An acknowledgement came under the sequence of a request that waits for it, about its message.
void learnServerEchoes();
/// An acknowledgement ended a request of the engine's under a sequence that names none about its message.
void learnServerNumbersItself();

} // namespace IxoChatEngine
