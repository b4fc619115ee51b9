#pragma once

#include <QMap>
#include <QReadWriteLock>
#include <QString>

#include <optional>

namespace IxoChatEngine {

/// What each running task of the web proxy belongs to, by task id. Safe from any thread. Entries are handed
/// out as copies, so that their users work and emit without the lock.
template <typename Entry>
class TaskMap
{
public:
    TaskMap() = default;
    /// A map that guards its entries with \a lock, which other maps share: what is written under the lock of
    /// one then excludes what is written under that of another. None of them may be used inside another's
    /// step.
    explicit TaskMap(QReadWriteLock &lock) : m_lock(&lock) {}

    /// The start rule: calls `int startTask(QString &taskId)` under the write lock, and enters the task if
    /// that returns 0, so that even the fastest report finds it. Returns what \a startTask returned.
    ///
    /// Whatever else the end report must find (an "in progress" state, say) is written inside \a startTask
    /// too. It must not emit or use this map.
    template <typename Start>
    int start(const Entry &entry, Start &&startTask)
    {
        const QWriteLocker lock(m_lock);
        QString taskId;
        const int result = startTask(taskId);
        if (result == 0)
            m_entries.insert(taskId, entry);
        return result;
    }

    std::optional<Entry> find(const QString &taskId) const
    {
        const QReadLocker lock(m_lock);
        const auto found = m_entries.constFind(taskId);
        return found == m_entries.cend() ? std::nullopt : std::optional<Entry>(*found);
    }

    /// Runs `change(const Entry &)` on the task's entry under the write lock, so that what it reads and
    /// writes can't interleave with what a start writes. Returns the entry, or nothing for an unknown task.
    ///
    /// \a change must not emit or use this map: what follows from it is done with the returned entry.
    template <typename Change>
    std::optional<Entry> change(const QString &taskId, Change &&change)
    {
        const QWriteLocker lock(m_lock);
        const auto found = m_entries.constFind(taskId);
        if (found == m_entries.cend())
            return std::nullopt;
        change(*found);
        return *found;
    }

    /// Runs `change()` under the write lock, for a change of what starts and ends write that belongs to no
    /// task of the map, such as the failure of a start. \a change must not emit or use this map.
    template <typename Change>
    void exclusively(Change &&change)
    {
        const QWriteLocker lock(m_lock);
        change();
    }

    /// The id of the first task whose entry \a matches.
    template <typename Predicate>
    std::optional<QString> findTaskId(Predicate &&matches) const
    {
        const QReadLocker lock(m_lock);
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
            if (matches(it.value()))
                return it.key();
        }
        return std::nullopt;
    }

    /// Removes the task and returns its entry.
    std::optional<Entry> take(const QString &taskId)
    {
        const QWriteLocker lock(m_lock);
        return m_entries.contains(taskId) ? std::optional<Entry>(m_entries.take(taskId)) : std::nullopt;
    }

private:
    QReadWriteLock m_ownLock;
    QReadWriteLock *const m_lock = &m_ownLock;
    QMap<QString, Entry> m_entries;
};

} // namespace IxoChatEngine
