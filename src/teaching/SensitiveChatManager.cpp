/*
 * Flags messages from other people that match a word pattern, link outside the trusted domains or
 * carry a warning of the server, and keeps the hit per conversation until it is asked for. The
 * checks record into a cache file that belongs to the signed-in user, and hasSensitiveInfo() takes
 * the hit out again. A bound, where a method has one, is a message id: messages up to and
 * including it don't count.
 */
#include "IxoChatEngine/SensitiveChatManager.h"

#include "platform/base/IxoSettings.h"
#include "support/CacheFile.h"
#include "teaching/CacheContents.h"
#include "teaching/LinkCheck.h"
#include "teaching/Managers.h"

#include <QDir>
#include <QRegExp>

#include <algorithm>

using namespace IxoChatEngine;

namespace {

/// The type of a hit of our own checks; the server's warnings bring theirs.
constexpr uint localHitType = 0;

} // namespace

struct SensitiveChatManager::Private
{
    bool isForeignText(const ChatMsgPtr &msg) const
    {
        return msg && msg->type() == ChatMsgType::Text && msg->talkerUID() != uid;
    }

    bool isEligible(quint64 bound, const ChatMsgPtr &msg) const
    {
        return isForeignText(msg) && msg->msgID() > bound;
    }

    // An empty pattern has to be ruled out first, because as a regular expression it matches every
    // text at index 0.
    bool matchesWords(const ChatMsg &msg) const
    {
        return !wordPattern.isEmpty()
               && QRegExp(wordPattern, Qt::CaseInsensitive).indexIn(msg.content()) >= 0;
    }

    void record(const ChatMsg &msg, uint infoType)
    {
        const SensitiveInfo info{.cluster = msg.clusterID(),
                                 .msgID = msg.msgID(),
                                 .time = quint32(msg.time()),
                                 .infoType = infoType};
        // Assigning a one-element list replaces what the cluster had: a hit on message 5 and then
        // one on message 9 leave just 9.
        file.with([&](SensitiveWordsCache &cache) { cache.infos[info.cluster] = {info}; });
    }

    // Must stay above the file, whose name is built from it: members are initialised in the order
    // of their declaration.
    const quint64 uid = signedInUid();
    CacheFile<SensitiveWordsCache> file{cacheFilePath(QStringLiteral("sw/SensitiveWords_%1.data").arg(uid))};
    QString wordPattern;
};

SensitiveChatManager &SensitiveChatManager::instance()
{
    static SensitiveChatManager manager;
    return manager;
}

SensitiveChatManager::SensitiveChatManager() : d(std::make_unique<Private>())
{
    liveUntilExit(this);
    // The file lies in a subfolder, which must exist before the first save.
    QDir().mkpath(QFileInfo(d->file.path()).path());
    // After damage the word pattern stays empty, so the word checks match nothing in this run.
    if (d->file.wasDamaged())
        QFile::remove(d->file.path());
    else
        d->wordPattern = d->file.with(
            [](const SensitiveWordsCache &cache) { return QString::fromStdString(cache.pattern); });
}

SensitiveChatManager::~SensitiveChatManager()
{
    // The last save comes at exit, when a host's temporary data folder may be gone: say which file.
    if (const auto error = d->file.sync())
        qCInfo(lcTeaching).nospace().noquote()
            << "SensitiveChatManager sync catch exception: " << *error << ", file: " << d->file.path();
}

bool SensitiveChatManager::checkSensitiveWords(const std::vector<ChatMsgPtr> &msgs)
{
    return std::any_of(msgs.begin(), msgs.end(), [this](const ChatMsgPtr &msg) {
        return d->isForeignText(msg) && d->matchesWords(*msg);
    });
}

bool SensitiveChatManager::checkSensitiveWords(quint64 bound, const ChatMsgPtr &msg, bool save)
{
    // The eligibility test comes first because it also rejects a null message, which the next test
    // would dereference. Without save the call is a mere test.
    if (!d->isEligible(bound, msg) || !d->matchesWords(*msg))
        return false;
    if (save)
        d->record(*msg, localHitType);
    return true;
}

bool SensitiveChatManager::checkExternalLinks(quint64 bound, const ChatMsgPtr &msg)
{
    // Read on each call, so a changed setting holds from the next message on.
    const QString trustedDomains =
        IxoSettings::instance(QString())->getSetting(trustedDomainsSetting, QString()).toString();
    if (!d->isEligible(bound, msg) || !hasExternalLink(msg->content(), trustedDomains))
        return false;
    d->record(*msg, localHitType);
    return true;
}

void SensitiveChatManager::saveSensitiveInfo(quint64 bound, const ChatMsgPtr &msg, uint infoType)
{
    if (d->isEligible(bound, msg))
        d->record(*msg, infoType);
}

bool SensitiveChatManager::hasSensitiveInfo(quint64 bound, const ClusterID &id, int &infoType)
{
    // Extracting removes the entry, so a hit is reported once: a second call gives false until
    // something is recorded again. On false, infoType is left untouched.
    const auto entry = d->file.with([&](SensitiveWordsCache &cache) { return cache.infos.extract(id); });
    if (!entry || entry.mapped().empty())
        return false;

    // Only a file can bring several records for one cluster. The last unread one speaks for them.
    const std::vector<SensitiveInfo> &records = entry.mapped();
    // With bound 10 and records for the messages 8, 12, 15 and 9, the search from the back passes
    // 9 and stops at 15. With 8 and 9 alone it finds none, and the type of 9 is used.
    const auto unread = std::find_if(records.rbegin(), records.rend(),
                                     [&](const SensitiveInfo &info) { return info.msgID > bound; });
    infoType = int(unread != records.rend() ? unread->infoType : records.back().infoType);
    return true;
}

void SensitiveChatManager::clearSensitiveInfo(const ClusterID &id)
{
    d->file.with([&](SensitiveWordsCache &cache) { cache.infos.erase(id); });
}

void SensitiveChatManager::removeSensitiveMsg(const ClusterID &id, quint64 msgID)
{
    d->file.with([&](SensitiveWordsCache &cache) {
        const auto entry = cache.infos.find(id);
        if (entry == cache.infos.end())
            return;
        std::vector<SensitiveInfo> &records = entry->second;
        const auto record = std::find_if(records.begin(), records.end(),
                                         [&](const SensitiveInfo &info) { return info.msgID == msgID; });
        if (record != records.end())
            records.erase(record);
        // Erasing the entry also destroys the list that records refers to, so it has to be the
        // last step.
        if (records.empty())
            cache.infos.erase(entry);
    });
}

bool SensitiveChatManager::replaceSensitiveWords(ChatInClassMessage &)
{
    return false;
}
