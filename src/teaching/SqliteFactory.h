#pragma once

#include "teaching/ConnectionPool.h"

#include <QString>

namespace SQLite {
class Database;
}

namespace IxoChatEngine {

/// Opens connections to one database file, encrypted unless the passphrase is empty.
class SqliteFactory : public CP::ConnectionFactory<SQLite::Database>
{
public:
    SqliteFactory(QString path, QString passphrase);

    /// Null unless the connection is fully set up. A failure is logged once, however many threads meet it.
    std::shared_ptr<SQLite::Database> create(int index) override;
    void destroy(std::shared_ptr<SQLite::Database> connection) override;

private:
    const QString m_path;
    const QString m_passphrase;
    std::string m_lastError;
};

} // namespace IxoChatEngine
