#include "teaching/LinkCheck.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace IxoChatEngine {
namespace {

struct LinkPatterns
{
    const QRegularExpression search{QStringLiteral(
        R"((((http[s]{0,1}|ftp|rtsp)://[a-zA-Z0-9\.\-]+\.([a-zA-Z]{2,4})(:\d+)?(/[a-zA-Z0-9\.\-~!@#$%^&*+?:_/=<>]*)?))"
        R"(|(www.[a-zA-Z0-9\.\-]+\.([a-zA-Z]{2,4})(:\d+)?(/[a-zA-Z0-9\.\-~!@#$%^&*+?:_/=<>]*)?)))")};

    /// The host as far as it is written in ASCII: what a view makes clickable.
    const QRegularExpression shownHost{QStringLiteral(R"(\G(?:[a-z]+://)?([a-zA-Z0-9_%.\-]*))")};

    /// The host that a browser goes to, given the whole word: what follows the login name, in any script.
    /// Prose may follow an ASCII top-level part without a blank, and "@" before a name is a mention.
    const QRegularExpression realHost{
        QStringLiteral(R"(\G(?:[a-z]+://)?(?:[^\s/\\?#]*@(?=[a-zA-Z0-9%\[]|[\p{L}\p{N}\-]+\.))?)"
                       R"(((?:[\p{L}\p{N}_%\-]*\.)*(?:[a-zA-Z0-9_%\-]+|\p{L}*)))")};
};

QString hostAt(const QRegularExpression &reading, const QString &text, int linkStart)
{
    QString host = reading.match(text, linkStart).captured(1);
    while (host.endsWith(u'.'))
        host.chop(1);
    return host;
}

bool isTrustedHost(const QString &host, const QStringList &domains)
{
    return std::any_of(domains.begin(), domains.end(), [&](const QString &domain) {
        return host.compare(domain, Qt::CaseInsensitive) == 0
               || host.endsWith(u'.' + domain, Qt::CaseInsensitive);
    });
}

} // namespace

bool hasExternalLink(const QString &text, const QString &trustedDomains)
{
    static const LinkPatterns patterns;
    const QStringList domains = QString(trustedDomains).remove(u' ').split(u'|', Qt::SkipEmptyParts);

    // The patterns refuse a text with a stray surrogate, which would hide all its links.
    const QString wellFormed = QString::fromUtf8(text.toUtf8());
    for (auto links = patterns.search.globalMatch(wellFormed); links.hasNext();) {
        // A match can end inside its host ("www.school.com@evil.net"), so only its start counts.
        const int start = links.next().capturedStart();
        if (!isTrustedHost(hostAt(patterns.shownHost, wellFormed, start), domains)
            || !isTrustedHost(hostAt(patterns.realHost, wellFormed, start), domains))
            return true;
    }
    return false;
}

} // namespace IxoChatEngine
