#include "platform/common/database/Connection.h"

#include <SQLiteCpp/Column.h>

namespace IxoEngine::Database {
namespace {

constexpr int busyTimeoutMs = 2000;

} // namespace

bool Query::nextRow()
{
    m_column = 0;
    return m_statement.executeStep();
}

void Query::bind(const ClusterID &id)
{
    bind(id.id());
    bind(id.type());
}

void Query::bind(const QString &text)
{
    m_statement.bind(++m_bound, text.toStdString());
}

void Query::bind(const QByteArray &bytes)
{
    m_statement.bind(++m_bound, bytes.constData(), bytes.size());
}

void Query::take(Ordered &value)
{
    take(value.id);
    value.id = quint64(value.stored());
}

void Query::take(ClusterID &id)
{
    quint64 number = 0;
    ClusterType type{};
    read(number, type);
    id = ClusterID(number, type);
}

void Query::take(QString &text)
{
    const SQLite::Column column = m_statement.getColumn(m_column++);
    const char *utf8 = column.getText();
    text = column.getBytes() == 0 ? QString() : QString::fromUtf8(utf8, column.getBytes());
}

void Query::take(QByteArray &bytes)
{
    const SQLite::Column column = m_statement.getColumn(m_column++);
    const auto *data = static_cast<const char *>(column.getBlob());
    bytes = QByteArray(data, column.getBytes());
}

Connection::Connection(const QString &path)
    : m_database(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX,
                 busyTimeoutMs)
{
    // A commit reaches the operating system at once, but waits for the disk only at checkpoints.
    exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL");
}

std::vector<QStringList> Connection::rows(const QString &sql)
{
    SQLite::Statement statement(m_database, sql.toStdString());
    std::vector<QStringList> rows;
    while (statement.executeStep()) {
        QStringList &row = rows.emplace_back();
        for (int column = 0; column < statement.getColumnCount(); ++column)
            row.append(QString::fromStdString(statement.getColumn(column).getString()));
    }
    return rows;
}

} // namespace IxoEngine::Database
