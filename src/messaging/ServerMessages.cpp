#include "messaging/ServerMessages.h"

#include "support/Logging.h"

namespace IxoChatEngine {

bool isFault(const MessageProcessor &response)
{
    if (response.GetResponseCode() == ResponseCode::Success)
        return false;
    qCWarning(lcMessaging).nospace().noquote()
        << "response fault: " << responseCodeText(response.GetResponseCode());
    return true;
}

} // namespace IxoChatEngine
