#pragma once

#include "support/CacheArchive.h"
#include "support/Locked.h"

#include <QString>

#include <optional>

namespace IxoChatEngine {

/// The path of \a name in the per-server data folder.
QString cacheFilePath(const QString &name);

/// Nothing, and a log line, when there is no such file.
std::optional<QByteArray> readCacheFile(const QString &path);

/// Replaces the file whole or not at all. Returns the error's text on failure.
std::optional<QString> writeCacheFile(const QString &path, const QByteArray &bytes);

/// A manager's state and the file that keeps it across runs. Any thread may use it.
template <typename Content>
class CacheFile
{
public:
    /// Reads the file. Of a damaged one, what comes before the damage is kept.
    explicit CacheFile(QString path) : m_path(std::move(path))
    {
        if (const auto bytes = readCacheFile(m_path))
            m_wasDamaged = !with([&](Content &content) { return decodeCache(*bytes, content); });
    }

    const QString &path() const { return m_path; }
    bool wasDamaged() const { return m_wasDamaged; }

    /// Runs \a step on the content under the lock and returns its result.
    template <typename Step>
    auto with(Step &&step)
    {
        return m_content.with(std::forward<Step>(step));
    }

    /// Writes the file. Returns the error's text on failure.
    std::optional<QString> sync() const
    {
        return m_content.with(
            [this](const Content &content) { return writeCacheFile(m_path, encodeCache(content)); });
    }

private:
    const QString m_path;
    Locked<Content> m_content;
    bool m_wasDamaged = false;
};

} // namespace IxoChatEngine
