/*
 * Joins a history page to a list without doubling what both hold. Both ways of joining look
 * messages up through isSameListEntry(), scanning from the front, so the work grows with the
 * list's length times the page's.
 */
#include "inclass/InClassPageMerge.h"

#include <algorithm>

namespace IxoChatEngine {

namespace {

int indexOfListEntry(const InClassMessages &list, const ChatInClassMessage &msg)
{
    const auto found = std::find_if(list.cbegin(), list.cend(),
                                    [&](const auto &held) { return isSameListEntry(*held, msg); });
    return found == list.cend() ? -1 : int(found - list.cbegin());
}

} // namespace

bool isSameListEntry(const ChatInClassMessage &a, const ChatInClassMessage &b)
{
    return a.subId() == b.subId() && a.senderUid() == b.senderUid();
}

InClassMessages fillHoles(InClassMessages list, const InClassMessages &page)
{
    // Walks the page from new to old. With list A, C and page A, B, C, D, D goes to the end, C
    // moves the position to 1, and B is inserted there: A, B, C, D.
    int position = list.size();
    for (auto msg = page.crbegin(); msg != page.crend(); ++msg) {
        if (const int held = indexOfListEntry(list, **msg); held >= 0)
            position = held;
        else
            list.insert(position, *msg);
    }
    return list;
}

InClassMessages replaceFrontPage(const InClassMessages &list, const InClassMessages &page,
                                 quint32 frontPageTailMainId)
{
    // Main id 0 is that of every message that is still being sent.
    const auto tail = std::find_if(list.cbegin(), list.cend(), [&](const auto &msg) {
        return frontPageTailMainId != 0 && msg->mainId() == frontPageTailMainId;
    });

    InClassMessages merged = page;
    // With list 3, 5, 7, tail 5 and page 3, 4, 5, only 7 is copied behind the page.
    std::copy_if(tail == list.cend() ? list.cbegin() : std::next(tail), list.cend(),
                 std::back_inserter(merged),
                 [&](const auto &msg) { return indexOfListEntry(page, *msg) < 0; });
    return merged;
}

} // namespace IxoChatEngine
