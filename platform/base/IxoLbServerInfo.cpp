/*
 * Keeps one process-wide flag, atomic so that threads can share it without a lock.
 */
#include "platform/base/IxoLbServerInfo.h"

#include <atomic>

namespace IxoLbServerInfo {
namespace {

std::atomic_bool testServer = false;

} // namespace

bool isTestServer()
{
    return testServer;
}

void setTestServer(bool isTest)
{
    testServer = isTest;
}

} // namespace IxoLbServerInfo
