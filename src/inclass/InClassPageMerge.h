#pragma once

#include "inclass/InClassTypes.h"

// How a repeated history page joins a list. Lists and pages run from old to new.

namespace IxoChatEngine {

/// Inside a list a message is known by its sub id and its sender.
bool isSameListEntry(const ChatInClassMessage &a, const ChatInClassMessage &b);

/// Adds the messages of the newest \a page that \a list lacks: each before the next one that it holds, or
/// else at the end.
InClassMessages fillHoles(InClassMessages list, const InClassMessages &page);

/// Puts \a page in the place of the earlier front page, which ends with \a frontPageTailMainId. When \a list
/// has no such page, it loses only what \a page holds anew.
InClassMessages replaceFrontPage(const InClassMessages &list, const InClassMessages &page,
                                 quint32 frontPageTailMainId);

} // namespace IxoChatEngine
