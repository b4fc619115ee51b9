#pragma once

namespace IxoEngine {
}

/// The library's inside. It speaks the client's shared types (ChatMsg, ClusterID, ...) without their prefix.
namespace IxoChatEngine {
using namespace IxoEngine;
}
