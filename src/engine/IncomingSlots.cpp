#include "engine/ChatEngineImpl.h"

#include "engine/Unbuilt.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace IxoChatEngine {

uint ChatEngineImpl::requestChatMsg(const ClusterID &clusterId, qulonglong msgID, uchar count,
                                    bool isIncludeSvrID, bool isForward)
{
    return unbuilt<uint>(__func__);
}

} // namespace IxoChatEngine
