#pragma once

#include <functional>

namespace IxoChatEngine {

/// A record, kept for each signed-in user, that some work has been done under the running application
/// version.
struct VersionPass
{
    std::function<bool()> isCurrentVersionLoaded;
    std::function<void()> setCurrentVersionLoaded;
};

/// The record of the second decoding of messages of unknown type. The teaching side keeps it, and fills this
/// in when the library is loaded; until then the work counts as not done.
VersionPass &unknownMessagesPass();

} // namespace IxoChatEngine
