#include "teaching/SqliteFactory.h"

#include "support/Intervals.h"
#include "support/Logging.h"

#include <QDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <utility>

namespace IxoChatEngine {
namespace {

void applyPassphrase(SQLite::Database &database, QString passphrase)
{
    // Plain SQLite would accept the key and write in the clear.
    if (!SQLite::Statement(database, "PRAGMA cipher_version;").executeStep())
        throw std::runtime_error("the database library has no cipher");

    // A pragma takes no bound value, and its error text may quote it.
    passphrase.replace(u'\'', QLatin1String("''"));
    // The library's own message is dropped here, since create() logs the text of what it catches.
    try {
        database.exec(QStringLiteral("PRAGMA key='%1';").arg(passphrase).toStdString());
    } catch (const std::exception &) {
        throw std::runtime_error("the passphrase was refused");
    }
}

} // namespace

SqliteFactory::SqliteFactory(QString path, QString passphrase)
    : m_path(std::move(path)),
      m_passphrase(std::move(passphrase))
{
}

std::shared_ptr<SQLite::Database> SqliteFactory::create(int)
{
    try {
        QDir().mkpath(QFileInfo(m_path).path());
        auto database = std::make_shared<SQLite::Database>(m_path.toStdString(),
                                                           SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE,
                                                           int(intervals().databaseBusy.count()));
        // The key has to come before anything that reads the file. SQLCipher doesn't test it at
        // this point: a wrong one shows at the first read, which the change to WAL brings about.
        if (!m_passphrase.isEmpty())
            applyPassphrase(*database, m_passphrase);
        database->exec("PRAGMA cipher_compatibility = 3;");
        database->exec("PRAGMA journal_mode=WAL;");
        database->exec("PRAGMA synchronous=FULL;");
        // SQLite keeps this setting per connection, not in the file, so each new connection needs
        // it.
        database->exec("PRAGMA foreign_keys=ON;");
        return database;
    } catch (const std::exception &error) {
        // exchange() stores the new text and returns the old one, so the same error in a row is
        // logged once.
        if (std::exchange(m_lastError, error.what()) != error.what())
            qCWarning(lcTeaching) << "cannot open the task database:" << m_path << error.what();
        return nullptr;
    }
}

void SqliteFactory::destroy(std::shared_ptr<SQLite::Database>)
{
    // The database closes with its last handle.
}

} // namespace IxoChatEngine
