#include "messaging/EndedRequests.h"

namespace IxoChatEngine {

Locked<EndedRequests<EarlierRequest>> &earlierRequests()
{
    // Never destroyed: an engine may be released while the process ends.
    static auto *const requests = new Locked<EndedRequests<EarlierRequest>>();
    return *requests;
}

std::atomic<ServerSequences> &serverSequences()
{
    static std::atomic<ServerSequences> sequences = ServerSequences::Unknown;
    return sequences;
}

bool serverEchoesSequences()
{
    return serverSequences() == ServerSequences::Echoed;
}

void learnServerEchoes()
{
    // A server of its own numbers may meet a waiting request's now and then; once it is known, that proves
    // nothing.
    ServerSequences unknown = ServerSequences::Unknown;
    serverSequences().compare_exchange_strong(unknown, ServerSequences::Echoed);
}

void learnServerNumbersItself()
{
    serverSequences() = ServerSequences::Own;
}

} // namespace IxoChatEngine
