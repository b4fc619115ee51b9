#pragma once

#include "platform/webproxy/HttpJob.h"

/// The thread on which all requests run. It starts with the first one and ends with the application object;
/// requests that are still running then, or come later, are dropped without a report.
namespace WebProxy::NetworkThread {

void start(HttpJob job);
void abort(const void *owner);

} // namespace WebProxy::NetworkThread
