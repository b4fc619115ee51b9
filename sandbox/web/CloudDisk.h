#pragma once

#include "sandbox/web/WebMessages.h"

#include <QHash>

#include <mutex>

namespace Sandbox {

/// The object storage, and the cloud disk's files and shares on top of it. Safe from any thread.
///
/// Any file id can be shared and any share saved, but only what was added or uploaded can be downloaded.
class CloudDisk
{
public:
    /// The objects are kept in \a folder.
    explicit CloudDisk(QString folder);

    /// Puts an object on the file server.
    void putObject(const QString &objectPath, const QByteArray &bytes);
    /// Returns the new file's id.
    quint64 addFile(const QString &fileName, const QByteArray &bytes, quint64 authorUid = 0);
    /// Returns the new share's id.
    quint64 addShare(quint64 fileId);

    WebResponse storeObject(const WebRequest &request);
    WebResponse fetchObject(const WebRequest &request) const;
    WebResponse registerObject(const WebRequest &request);
    WebResponse locateShare(const WebRequest &request) const;
    WebResponse saveShare(const WebRequest &request);
    /// Shares a file for the user of \a request, and describes the share as the replies do.
    QJsonObject share(const WebRequest &request, quint64 fileId);

private:
    struct File
    {
        QString name;
        QString objectPath;
        quint64 authorUid = 0;
    };

    QString localPath(const QString &objectPath) const;
    quint64 add(QHash<quint64, File> &table, const File &file);
    File find(const QHash<quint64, File> &table, quint64 id) const;

    const QString m_folder;
    mutable std::mutex m_mutex;
    quint64 m_lastId = 900000;
    QHash<quint64, File> m_files;
    QHash<quint64, File> m_shares;
};

} // namespace Sandbox
