/*
 * Holds the one set of intervals, built on first use.
 */
#include "support/Intervals.h"

namespace IxoChatEngine {

Intervals &intervals()
{
    static Intervals values;
    return values;
}

} // namespace IxoChatEngine
