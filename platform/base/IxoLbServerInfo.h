#pragma once

#include "platform/Export.h"

namespace IxoLbServerInfo {

/// Whether the client is connected to a test server. False until the host says otherwise.
IXO_PLATFORM_EXPORT bool isTestServer();
IXO_PLATFORM_EXPORT void setTestServer(bool isTest);

} // namespace IxoLbServerInfo
