/*
 * Holds the one record, whose two functions start out empty.
 */
#include "support/VersionPass.h"

namespace IxoChatEngine {

VersionPass &unknownMessagesPass()
{
    static VersionPass pass;
    return pass;
}

} // namespace IxoChatEngine
