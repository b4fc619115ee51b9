/*
 * Keeps a timeline of records for each cluster and gives out the message ids. Recalling or hiding
 * a message leaves its stored record alone and only marks the entry; served() turns the marks into
 * a substitute whenever the entry is read, so showing a message again brings its body back. The
 * commands themselves are records in the same timeline. append() and change() lock the mutex,
 * which is not recursive, so they must not be called with it held.
 */
#include "sandbox/chat/History.h"

#include "platform/base/IxoTime.h"
#include "sandbox/chat/Bodies.h"

#include <algorithm>

namespace Sandbox {

MessageRecord History::Entry::served() const
{
    // Recall comes first, so a message both hidden and recalled is served as recalled, without a
    // body. Id, talker and time stay in either case.
    if (recalled)
        return {record.msgID, record.talker, MessageCode::RecalledMessage, {}, record.time};
    if (hiddenBy) {
        return {record.msgID, record.talker, MessageCode::HiddenMessage,
                Bodies::hidden(hiddenBy->talker, hiddenBy->time, record.command, record.body), record.time};
    }
    return record;
}

void History::setKeeping(bool keeping)
{
    const std::lock_guard lock(m_mutex);
    m_keeping = keeping;
}

MessageRecord History::append(const ClusterID &cluster, MessageRecord record, std::vector<quint64> mentions)
{
    if (record.time == 0)
        record.time = qint32(IxoTime::getSecsSinceEpoch());
    const std::lock_guard lock(m_mutex);
    Timeline &timeline = m_timelines[cluster];
    // Counts even when nothing is kept, so the entries may have gaps but an id is not given twice.
    record.msgID = ++timeline.lastId;
    if (m_keeping)
        timeline.entries[record.msgID] = {record, std::move(mentions)};
    return record;
}

MessageRecord History::recall(const ClusterID &cluster, quint64 operatorUid, quint64 target)
{
    // An unknown target changes nothing, yet the command is still recorded.
    change(cluster, target, [](Entry &entry) { entry.recalled = true; });
    return append(cluster, {0, operatorUid, MessageCode::Recall, Bodies::recall(target)});
}

MessageRecord History::hideOrShow(const ClusterID &cluster, quint64 operatorUid, quint64 target,
                                  quint8 operation)
{
    // Appended first, because the mark needs the finished command: served() takes the time of
    // hiding from it.
    const MessageRecord command =
        append(cluster, {0, operatorUid, MessageCode::HideShow, Bodies::command(target, operation)});
    change(cluster, target, [&](Entry &entry) {
        entry.hiddenBy = operation == HideShowOperation::Hide ? std::optional(command) : std::nullopt;
    });
    return command;
}

std::vector<MessageRecord> History::page(const ClusterID &cluster, const PageRequest &request,
                                         bool before) const
{
    const std::lock_guard lock(m_mutex);
    // operator[] adds an empty timeline for an unknown cluster, hence the mutable map.
    const auto &entries = m_timelines[cluster].entries;
    const quint64 located = request.locateMsgId;
    // The range is [first, last). With ids 1 to 5 and 3 located, before starts from 4 if 3 is
    // included and from 3 if not; after starts from 3 or 4.
    auto first =
        before == bool(request.includeFlag) ? entries.upper_bound(located) : entries.lower_bound(located);
    // Otherwise the bound would be the first entry and the page empty.
    if (before && located == 0)
        first = entries.end();

    auto last = first;
    if (before)
        std::ranges::advance(first, -int(request.count), entries.begin());
    else
        std::ranges::advance(last, request.count, entries.end());

    std::vector<MessageRecord> records;
    for (; first != last; ++first)
        records.push_back(first->second.served());
    return records;
}

std::vector<MessageRecord> History::find(const ClusterID &cluster, const std::vector<quint64> &ids) const
{
    const std::lock_guard lock(m_mutex);
    const auto &entries = m_timelines[cluster].entries;
    std::vector<MessageRecord> records;
    // Keeps the order asked for; a repeated id is served twice.
    for (const quint64 id : ids) {
        if (const auto found = entries.find(id); found != entries.end())
            records.push_back(found->second.served());
    }
    return records;
}

std::vector<quint64> History::mentionsOf(const ClusterID &cluster, quint64 uid) const
{
    constexpr quint64 everybody = 0;
    const std::lock_guard lock(m_mutex);
    std::vector<quint64> ids;
    for (const auto &[id, entry] : m_timelines[cluster].entries) {
        if (std::ranges::count(entry.mentions, uid) > 0 || std::ranges::count(entry.mentions, everybody) > 0)
            ids.push_back(id);
    }
    return ids;
}

void History::change(const ClusterID &cluster, quint64 id, const std::function<void(Entry &)> &edit)
{
    // edit runs under this lock and must not call back into History.
    const std::lock_guard lock(m_mutex);
    auto &entries = m_timelines[cluster].entries;
    if (const auto found = entries.find(id); found != entries.end())
        edit(found->second);
}

} // namespace Sandbox
