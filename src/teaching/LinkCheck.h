#pragma once

#include <QString>

namespace IxoChatEngine {

/// Whether \a text links to a host that is neither one of \a trustedDomains ("a.com|b.org") nor below one.
bool hasExternalLink(const QString &text, const QString &trustedDomains);

} // namespace IxoChatEngine
