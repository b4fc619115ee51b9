#include "messaging/EndedRequests.h"

namespace IxoChatEngine {

Locked<EndedRequests<EarlierRequest>> &earlierRequests()
{
    // Never destroyed: an engine may be released while the process ends.
    static auto *const requests = new Locked<EndedRequests<EarlierRequest>>();
    return *requests;
}

std::atomic_bool &serverEchoesSequences()
{
    static std::atomic_bool echoes = true;
    return echoes;
}

} // namespace IxoChatEngine
